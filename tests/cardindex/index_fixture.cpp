/*
 * Writes data files of random linked cards and runs one search both through the index and by the
 * plain walk, reporting each difference as a test failure. A test writes QA.QAF, has one
 * short-lived program make the index, then starts another on the same cache folder and compares
 * listings. The vocabulary set up in the constructor feeds cards and searches alike, so that
 * searches find matches. All randomness comes from the caller's generator, so adding or reordering
 * draws changes the files and searches a seed gives.
 */
#include "cardindex/index_fixture.h"

#include <algorithm>

#include "store/quiz_record.h"
#include "text/cp932.h"

namespace index_test {

std::string Search::describe() const {
  return "k1=" + text::to_utf8(texts.k1) + " k2=" + text::to_utf8(texts.k2) + " note=" + text::to_utf8(texts.note) +
         " and_or=" + std::to_string(state.and_or_mode) + " aimai=" + std::to_string(state.aimai) +
         " attrs=" + std::to_string(state.search_attr1) + std::to_string(state.search_attr2) +
         std::to_string(state.search_attr3) + " range=" + std::to_string(state.search_range) +
         " class=" + std::to_string(current_class);
}

// The cache folder is only named here, not created: one test checks that it is still absent when
// no index could be made.
IndexFiles::IndexFiles() : cache(dir.path() + "/cache") {
  for (const char* w :
       {"apple", "Apple", "APPLE", "ｱｯﾌﾟﾙ", "アップル", "ＡＰＰＬＥ", "ａｐｐｌｅ", "pear", "ｐｅａｒ", "zebra", "Zeb",
        "ガイド", "ｶﾞｲﾄﾞ", "カメラ", "ｶﾒﾗ", "東京", "東京都", "もぐら探検", "もぐら", "123", "１２３", "the", "then",
        "ab", "a", "x", "　", "ア", "@b1", "@", "b1", "abc", "ABCD", "ｶﾅ漢字", "カナ漢字", "ヴァ", "ﾜﾝ"}) {
    words.push_back(text::sj(w));
  }
}

void IndexFiles::write_random_file(std::mt19937& rng, int cards) {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto phrase = [&](std::size_t cap) {
    std::string s;
    const int n = pick(6);
    for (int i = 0; i < n; ++i) {
      s += words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      if (pick(3) == 0) s += ' ';
    }
    return s.substr(0, std::min(cap, s.size()));  // may cut a character in half
  };
  std::vector<store::QuizRecord> chain;  // in chain order, the end marker last
  int cls = 1;
  for (int i = 0; i < cards; ++i) {
    if (pick(8) == 0) ++cls;
    store::QuizRecord r;
    r.kind = pick(12) == 0 ? store::kDeleted : store::kCard;
    // Now and then a card of a lower class (out of order) or of none.
    const int c = pick(20) == 0 ? 1 + pick(cls) : cls;
    // Class 4 gives codes 41 to 43; about one card in thirty draws a code from 0 to 9 instead.
    r.code = static_cast<std::int16_t>(pick(30) == 0 ? pick(10) : c * 10 + 1 + pick(3));
    r.blank_texts();
    if (pick(4)) r.subject.assign(phrase(128));
    if (pick(3)) r.body.assign(phrase(175));
    if (pick(3) == 0) r.note.assign(phrase(10));
    if (pick(4) == 0) r.title_key.assign(pick(2) ? "b1" : "b12");
    chain.push_back(r);
  }
  store::QuizRecord end;
  end.kind = store::kEndMarker;
  end.blank_texts();
  if (pick(2)) end.subject.assign(phrase(128));  // texts on the end marker are searched too
  chain.push_back(end);

  // Physical places: most in chain order, a fifth moved behind the others.
  std::vector<std::size_t> order(chain.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::size_t> front, back;
  for (std::size_t i : order) (pick(5) == 0 ? back : front).push_back(i);
  std::shuffle(back.begin(), back.end(), rng);
  // place[i] is the record number of chain entry i, from 1 because record 0 is the header. With
  // three cards and the end marker, and only entry 1 moved back, place is {1, 4, 2, 3}: the header
  // links to 1, record 1 to 4, record 4 to 2 and record 2 to 3.
  std::vector<std::int32_t> place(chain.size());
  std::int32_t n = 1;
  for (std::size_t i : front) place[i] = n++;
  for (std::size_t i : back) place[i] = n++;

  std::vector<store::QuizRecord> file(chain.size() + 1);
  store::QuizRecord& head = file[0];
  head.kind = store::kHeader;
  head.blank_texts();
  head.next = place[0];
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // The end marker links to the record count, one past the last record: 5 in a file of five
    // records.
    chain[i].next = i + 1 < chain.size() ? place[i + 1] : static_cast<std::int32_t>(file.size());
    file[static_cast<std::size_t>(place[i])] = chain[i];
  }
  std::string bytes;
  for (const store::QuizRecord& r : file) {
    const store::QuizRecord::Bytes b = r.encoded();
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  testing_support::write_file("QA.QAF", bytes);
}

Search IndexFiles::random_search(std::mt19937& rng) const {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto word = [&] { return words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))]; };
  Search s;
  // Shapes 0, 2 and 3 give the first keyword alone, 1 the second alone, 4 and 5 both.
  const int shape = pick(6);
  if (shape != 1) s.texts.k1 = word();
  if (shape == 1 || shape >= 4) s.texts.k2 = word();
  if (pick(5) == 0) s.texts.note = word().substr(0, 10);
  if (s.texts.k1.empty() && s.texts.k2.empty() && s.texts.note.empty()) s.texts.k1 = word();
  s.state.and_or_mode = 1 + pick(2);
  s.state.aimai = pick(2);
  s.state.search_attr1 = pick(6) != 0;
  s.state.search_attr2 = pick(6) != 0;
  s.state.search_attr3 = pick(6) != 0;
  s.state.search_range = pick(5) == 0;
  s.current_class = pick(5);
  return s;
}

// `record` is the physical record number, not a place in the chain, and must lie within the file.
// Kind, code and link are carried over by the decode, so the chain and the file size stay as they
// were and only texts differ.
void IndexFiles::change_a_card(std::mt19937& rng, std::int32_t record) {
  std::string bytes = testing_support::read_file("QA.QAF");
  const std::string w = words[rng() % words.size()];
  store::QuizRecord r = store::QuizRecord::decode(
      reinterpret_cast<const std::uint8_t*>(bytes.data()) + static_cast<std::size_t>(record) * store::kRecordSize);
  r.subject.assign(w);
  r.body.assign(w + w);
  const store::QuizRecord::Bytes b = r.encoded();
  bytes.replace(static_cast<std::size_t>(record) * store::kRecordSize, b.size(),
                reinterpret_cast<const char*>(b.data()), b.size());
  testing_support::write_file("QA.QAF", bytes);
}

std::unique_ptr<app::Program> IndexFiles::start(std::int64_t later_ns, os::FileLayer& fs) {
  auto p = std::make_unique<app::Program>(fs, host);
  // The index has to be in place before the data file is opened, since start-up can take the chain
  // from it instead of walking.
  p->search_index =
      std::make_unique<cardindex::SearchIndex>(cache, [later_ns] { return cardindex::now_ns() + later_ns; });
  p->open_data_file_at_start();
  return p;
}

void IndexFiles::start_and_make() {
  std::unique_ptr<app::Program> p = start();
  ASSERT_TRUE(p->search_index->build_now(p->file, p->index));
}

std::vector<search::ListedRow> IndexFiles::list(app::Program& p, const Search& s, search::CandidateSource* source) {
  // A copy, so that nothing one listing does to the state reaches the next.
  search::SearchState state = s.state;
  return search::file_read_quiz(p.file, p.index, p.defs, state, s.texts, s.current_class, source);
}

// The result tells only whether the index served the search; differing rows fail the test through
// the expectations.
bool IndexFiles::same_as_walk(app::Program& p, const Search& s) {
  Counting counting(*p.search_index);
  const std::vector<search::ListedRow> by_index = list(p, s, &counting);
  // Copied now, because the walk below reuses the same buffer.
  const store::QuizRecord after_index = p.file.record_buffer;
  const std::vector<search::ListedRow> by_walk = list(p, s, nullptr);
  EXPECT_EQ(by_index.size(), by_walk.size()) << s.describe();
  for (std::size_t i = 0; i < std::min(by_index.size(), by_walk.size()); ++i) {
    EXPECT_EQ(by_index[i].record, by_walk[i].record) << s.describe() << " row " << i + 1;
    EXPECT_EQ(by_index[i].cells, by_walk[i].cells) << s.describe() << " row " << i + 1;
  }
  // The buffer holds what the walk leaves in it.
  EXPECT_EQ(after_index.encoded(), p.file.record_buffer.encoded()) << s.describe();
  return counting.served > 0;
}

}  // namespace index_test

#include "search_files.h"

#include "support/chain_stops.h"
#include "store/chain_index.h"
#include "text/cp932.h"

namespace search_test {
namespace {

template <std::size_t N>
void put(text::ShortString<N>& field, const std::string& utf8) {
  field.assign_blank();
  if (!utf8.empty()) field.assign(text::sj(utf8));
}

}  // namespace

void SearchFiles::write_cards(const std::vector<Card>& cards) {
  // The whole file in one write: record by record, each write in place would wait for
  // the disk, and a listing test of thousands of cards would time the disk's flushes.
  std::string bytes;
  auto add = [&bytes](const store::QuizRecord& r) {
    const store::QuizRecord::Bytes b = r.encoded();
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  };
  store::QuizRecord r;
  r.blank_texts();
  r.kind = store::kHeader;
  r.next = r.spare_link = 1;
  add(r);
  std::int32_t n = 1;
  for (const Card& c : cards) {
    r = store::QuizRecord{};
    r.kind = c.kind;
    r.code = static_cast<std::int16_t>(c.code);
    r.next = r.spare_link = c.next != -1 ? c.next : n + 1;
    put(r.subject, c.subject);
    put(r.body, c.body);
    put(r.note, c.note);
    put(r.title_key, c.title_key);
    add(r);
    ++n;
  }
  r = store::QuizRecord{};
  r.blank_texts();
  r.kind = store::kEndMarker;
  r.next = r.spare_link = n + 1;
  add(r);
  testing_support::write_file(dir.file("QA.QAF"), bytes);
  file.quiz_open();
  // Tests look only at what the search shows: a damaged chain's stop here is not theirs.
  (void)testing_support::stop_of([&] { store::file_read_all(file, index); });
  host.messages.clear();
}

void SearchFiles::name_everything() {
  for (int c = 1; c <= 10; ++c) defs.class_names[static_cast<std::size_t>(c)] = "Class" + std::to_string(c);
  defs.attr_names = {"", "Q", "A", "Memo"};
  for (int t = 1; t <= 26; ++t) {
    defs.title_names[static_cast<std::size_t>(t)] = std::string("T-") + static_cast<char>('a' + t - 1);
  }
}

}  // namespace search_test

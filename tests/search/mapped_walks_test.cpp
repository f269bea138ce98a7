// The walks over a mapped data file take the links of all records from a table, test
// records where they lie and split the work over several threads. Whatever the file
// holds, damage of every kind included, each walk must give what the same walk gives on
// a file read record by record through the buffer: the same results, the same messages,
// and the same record left in the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "csv/export.h"
#include "host/scripted_host.h"
#include "search/listing.h"
#include "store/chain_index.h"
#include "store/compaction.h"
#include "store/data_file.h"
#include "store/fault_file_layer.h"
#include "store/io_result.h"
#include "store/work_split.h"
#include "support/work_dir.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace {

using store::QuizRecord;

// Enough records that every walk splits its work over several threads.
constexpr int kManyCards = 34000;

QuizRecord blank(std::uint8_t kind, std::int32_t next, int code) {
  QuizRecord r;
  r.blank_texts();
  r.kind = kind;
  r.spare_link = r.next = next;
  r.code = static_cast<std::int16_t>(code);
  return r;
}

// Card texts of the kinds the searches meet: words, the rare keyword in either case and
// in full-width letters, kana of both widths, kanji, CR LF, texts cut at their fields.
std::string some_text(std::mt19937& rng, std::size_t most) {
  static const std::vector<std::string> pieces = {"the ",
                                                  "card ",
                                                  "Zebra",
                                                  "zebra ",
                                                  "ZEBRA",
                                                  "a",
                                                  "e ",
                                                  "x",
                                                  "mogura ",
                                                  "\r\n",
                                                  "12 ",
                                                  text::sj("ｚｅｂｒａ"),
                                                  text::sj("ｶﾒﾗ"),
                                                  text::sj("カメラ"),
                                                  text::sj("ガイド"),
                                                  text::sj("もぐら探検"),
                                                  text::sj("漢字"),
                                                  text::sj("　"),
                                                  text::sj("Ａ")};
  std::string t;
  const std::size_t parts = std::uniform_int_distribution<std::size_t>(0, 14)(rng);
  for (std::size_t i = 0; i < parts; ++i) {
    std::size_t p = std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng);
    // The keyword stays rare, so that searches for it find a few cards.
    if (p <= 4 && std::uniform_int_distribution<int>(0, 200)(rng) != 0) p = 0;
    t += pieces[p];
  }
  return t.substr(0, most);
}

// Header, cards of classes 1 to 100 in chain order, one in ten of them placed behind the
// others in shuffled order as cards added later lie, and the end marker last.
std::vector<QuizRecord> sound_file(std::mt19937& rng, int cards) {
  std::vector<int> codes(static_cast<std::size_t>(cards));
  for (int i = 0; i < cards; ++i) {
    codes[static_cast<std::size_t>(i)] = (1 + i * 100 / cards) * 10 + 1 + static_cast<int>(rng() % 3);
  }
  std::vector<std::int32_t> place(static_cast<std::size_t>(cards));
  std::vector<std::int32_t> late;
  std::int32_t next_place = 1;
  for (int i = 0; i < cards; ++i) {
    if (i > 0 && rng() % 10 == 0) {
      late.push_back(i);
    } else {
      place[static_cast<std::size_t>(i)] = next_place++;
    }
  }
  std::vector<std::int32_t> tail(late.size());
  std::iota(tail.begin(), tail.end(), next_place);
  std::shuffle(tail.begin(), tail.end(), rng);
  for (std::size_t k = 0; k < late.size(); ++k) place[static_cast<std::size_t>(late[k])] = tail[k];
  const std::int32_t end = cards + 1;

  std::vector<QuizRecord> rs(static_cast<std::size_t>(cards) + 2);
  rs[0] = blank(store::kHeader, place[0], 0);
  rs[0].subject.assign("  40  80  60 100 100 200");
  for (int i = 0; i < cards; ++i) {
    const std::int32_t next = i + 1 < cards ? place[static_cast<std::size_t>(i) + 1] : end;
    QuizRecord r = blank(store::kCard, next, codes[static_cast<std::size_t>(i)]);
    r.subject.assign(some_text(rng, 128));
    r.body.assign(some_text(rng, 175));
    if (rng() % 7 == 0) r.note.assign(some_text(rng, 10));
    if (rng() % 5 == 0) r.title_key.assign(std::string(1, static_cast<char>('a' + rng() % 26)) + "12");
    rs[static_cast<std::size_t>(place[static_cast<std::size_t>(i)])] = r;
  }
  rs[static_cast<std::size_t>(end)] = blank(store::kEndMarker, end + 1, 0);
  return rs;
}

std::string bytes_of(const std::vector<QuizRecord>& rs) {
  std::string out;
  out.reserve(rs.size() * store::kRecordSize);
  for (const QuizRecord& r : rs) {
    const QuizRecord::Bytes b = r.encoded();
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

// The record that lies `part` of the way along the chain from the header.
std::int32_t along(const std::vector<QuizRecord>& rs, double part) {
  const auto steps = static_cast<int>(part * static_cast<double>(rs.size() - 2));
  std::int32_t r = rs[0].next;
  for (int i = 0; i < steps; ++i) r = rs[static_cast<std::size_t>(r)].next;
  return r;
}
// Record r of the file.
QuizRecord& at(std::vector<QuizRecord>& rs, std::int32_t r) { return rs[static_cast<std::size_t>(r)]; }

struct Variant {
  const char* name;
  std::function<void(std::vector<QuizRecord>&, std::mt19937&)> damage;
};

const Variant kVariants[] = {
    {"sound", [](auto&, auto&) {}},
    {"deleted cards and an unreachable tail",
     [](std::vector<QuizRecord>& rs, std::mt19937& rng) {
       for (std::size_t n = 1; n + 1 < rs.size(); ++n) {
         if (rng() % 20 == 0) {
           rs[n].kind = store::kDeleted;
           rs[n].body.assign_blank();
         }
       }
       rs.push_back(blank(store::kDeleted, 3, 51));
       rs.push_back(blank(store::kCard, 5, 52));
     }},
    {"deleted physically last record on the chain",
     [](std::vector<QuizRecord>& rs, std::mt19937&) {
       // The last card leads to a deleted record behind the end marker, which leads back to it.
       const auto end = static_cast<std::int32_t>(rs.size()) - 1;
       for (QuizRecord& r : rs) {
         if (r.kind == store::kCard && r.next == end) r.next = end + 1;
       }
       rs.push_back(blank(store::kDeleted, end, 1001));
     }},
    {"self-linked record", [](auto& rs, auto&) { at(rs, along(rs, 0.6)).next = along(rs, 0.6); }},
    {"link outside the file",
     [](auto& rs, auto&) { at(rs, along(rs, 0.75)).next = static_cast<std::int32_t>(rs.size()) + 99; }},
    {"negative link", [](auto& rs, auto&) { at(rs, along(rs, 0.02)).next = -4; }},
    {"loop back along the chain", [](auto& rs, auto&) { at(rs, along(rs, 0.9)).next = along(rs, 0.01); }},
    {"classes out of order, classes above 100, odd codes and a foreign kind",
     [](std::vector<QuizRecord>& rs, std::mt19937& rng) {
       for (std::size_t n = 1; n + 1 < rs.size(); ++n) {
         const auto roll = rng() % 400;
         if (roll == 0) rs[n].code = 31;
         if (roll == 1) rs[n].code = 1011;
         if (roll == 2) rs[n].code = static_cast<std::int16_t>(rs[n].code - rs[n].code % 10);
         if (roll == 3) rs[n].code = 7;
         if (roll == 4) rs[n].code = -25;
       }
       at(rs, along(rs, 0.95)).kind = 7;
     }},
    {"damaged text lengths",
     [](std::vector<QuizRecord>& rs, std::mt19937& rng) {
       for (std::size_t n = 1; n + 1 < rs.size(); ++n) {
         if (rng() % 50 == 0) rs[n].body.length = 255;
         if (rng() % 50 == 0) rs[n].subject.length = 200;
         if (rng() % 50 == 0) rs[n].note.length = 99;
       }
     }},
    {"no end marker: the physically last record ends the chain",
     [](std::vector<QuizRecord>& rs, std::mt19937&) {
       rs.back() = blank(store::kCard, static_cast<std::int32_t>(rs.size()) + 3, 1001);
     }},
    {"a torn last record", [](auto&, auto&) {}},
    {"header of another program", [](auto& rs, auto&) { rs[0].kind = 9; }},
    {"header linked to itself", [](auto& rs, auto&) { rs[0].next = 0; }},
};

// One side of the comparison: the data file read through the mapping, or record by
// record through a layer that maps nothing.
struct Side {
  explicit Side(bool mapped) : file(mapped ? store::posix_file_layer() : copying, host) {}

  // Opens QA.QAF as start-up does, with the index walked.
  store::WalkResult open() {
    file.data_file_name = "QA.QAF";
    file.quiz_open();
    return store::file_read_all(file, index);
  }
  std::string buffer() const {
    const QuizRecord::Bytes b = file.record_buffer.encoded();
    return std::string(reinterpret_cast<const char*>(b.data()), b.size()) + "@" + std::to_string(file.position());
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : host.take_messages()) out.push_back(text::to_utf8(m.text) + " | " + m.caption);
    return out;
  }

  host::ScriptedHost host;
  store::PosixFileLayer copying{false};  // the file read into memory of its own, not mapped
  store::DataFile file;
  store::ChainIndex index;
  defs::Definitions defs;
};

// What a listing gave.
std::string listed(Side& side, const search::SearchTexts& texts, search::SearchState state, int current_class) {
  std::string out;
  try {
    for (const search::ListedRow& row :
         search::file_read_quiz(side.file, side.index, side.defs, state, texts, current_class)) {
      for (const std::string& cell : row.cells) out += cell + "\t";
      out += std::to_string(row.record) + "\n";
    }
  } catch (const store::IoError& e) {
    out += "error " + std::to_string(e.code());
  }
  return out + "wide " + std::to_string(state.wide_key);
}

struct Filter {
  const char* name;
  search::SearchTexts texts;
  int current_class;
  std::function<void(search::SearchState&)> set;
};

std::vector<Filter> filters() {
  const auto none = [](search::SearchState&) {};
  return {
      {"class 1", {}, 1, none},
      {"class 57", {}, 57, none},
      {"class 57, attribute 2", {}, 57, [](auto& s) { s.search_attr1 = s.search_attr3 = 0; }},
      {"class 0", {}, 0, none},
      {"zebra", {"zebra", "", ""}, 0, none},
      {"zebra folded", {"zebra", "", ""}, 3, [](auto& s) { s.aimai = 1; }},
      {"a letter found everywhere", {"E", "", ""}, 0, none},
      {"two keywords and", {"zebra", "card", ""}, 0, [](auto& s) { s.and_or_mode = 1; }},
      {"kana folded", {text::sj("ｶﾒﾗ"), "", ""}, 0, [](auto& s) { s.aimai = 1; }},
      {"kanji in a class", {text::sj("もぐら探検"), "", ""}, 80, [](auto& s) { s.search_range = 1; }},
      {"note and title tag", {"@c12", "", "x"}, 0, none},
  };
}

// Everything one side's walks give, in order, each entry labelled.
using Transcript = std::vector<std::pair<std::string, std::string>>;

class MappedWalks : public testing_support::InWorkDir {
 protected:
  void write(const std::vector<QuizRecord>& rs, bool torn) {
    std::string bytes = bytes_of(rs);
    if (torn) bytes.resize(bytes.size() - 100);
    testing_support::write_file("QA.QAF", bytes);
  }

  // Start-up's walk, the check, the listings, an export and a compaction of the file.
  Transcript run(const std::vector<QuizRecord>& rs, bool torn, bool mapped) {
    Transcript t;
    write(rs, torn);
    Side side(mapped);
    const auto note = [&](const std::string& what, std::string value) {
      t.emplace_back(what, std::move(value));
      std::string shown;
      for (const std::string& m : side.messages()) shown += m + "\n";
      t.emplace_back(what + ": messages", shown);
      t.emplace_back(what + ": buffer", side.buffer());
    };
    const store::WalkResult walked = side.open();
    EXPECT_EQ(side.file.mapped(), walked != store::WalkResult::ForeignFile);
    std::string index = std::to_string(static_cast<int>(walked)) + " " + std::to_string(side.index.record_count) + " " +
                        std::to_string(side.index.last_chain_record);
    for (const std::int32_t r : side.index.class_first) index += " " + std::to_string(r);
    for (const std::int32_t r : side.index.class_last) index += " " + std::to_string(r);
    note("walk", index);
    if (walked == store::WalkResult::ForeignFile) return t;

    std::string counts;
    for (const std::string& line : store::check_texts(store::check_data_file(side.file))) counts += text::to_utf8(line);
    note("check", counts);

    for (const Filter& f : filters()) {
      if (searches_only_ && f.texts.k1.empty() && f.texts.note.empty()) continue;
      search::SearchState state;
      f.set(state);
      note(std::string("list ") + f.name, listed(side, f.texts, state, f.current_class));
    }

    // The header's first card taken out of the chain after the walk: the searches that
    // follow go the chain as it is now, not as the walk found it.
    side.file.read_record(0);
    const std::int32_t first = side.file.record_buffer.next;
    if (first > 0 && first < side.file.file_records()) {
      side.file.read_record(first);
      const std::int32_t second = side.file.record_buffer.next;
      side.file.read_record(0);
      side.file.record_buffer.next = second;
      side.file.write_record(0);
      for (const Filter& f : filters()) {
        if (f.texts.k1.empty() && f.texts.note.empty()) continue;
        search::SearchState state;
        f.set(state);
        note(std::string("list after the relinking ") + f.name, listed(side, f.texts, state, f.current_class));
      }
    }

    side.file.f_close();
    const bool exported = csv::export_file(side.file, dir.file("QA.QAF"), dir.file("QA.CSV"));
    note("export", std::to_string(exported) + testing_support::read_file("QA.CSV"));
    if (side.file.handle_open()) side.file.f_close();

    write(rs, torn);
    side.file.data_file_name = "QA.QAF";
    side.file.quiz_open();
    const store::CompactResult compacted = store::del_record(side.file);
    note("compact", std::to_string(static_cast<int>(compacted)) + testing_support::read_file("QA.QAF"));
    side.file.f_close();
    return t;
  }

  bool searches_only_ = false;  // class listings split no work over threads

  // Each variant of `sound` run both ways, compared entry by entry.
  void compare(const std::vector<QuizRecord>& sound, const std::vector<const Variant*>& variants, std::mt19937& rng) {
    for (const Variant* v : variants) {
      SCOPED_TRACE(v->name);
      std::vector<QuizRecord> rs = sound;
      v->damage(rs, rng);
      const bool torn = std::string(v->name) == "a torn last record";
      const Transcript mapped = run(rs, torn, true);
      const Transcript plain = run(rs, torn, false);
      ASSERT_EQ(mapped.size(), plain.size());
      for (std::size_t i = 0; i < mapped.size(); ++i) {
        ASSERT_EQ(mapped[i].first, plain[i].first);
        // Compared by their bytes: a difference shows where, not the whole of both.
        const std::string& a = mapped[i].second;
        const std::string& b = plain[i].second;
        const auto at =
            static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
        EXPECT_EQ(a == b, true) << mapped[i].first << " differs at byte " << at << " of " << a.size() << " / "
                                << b.size() << ": " << text::to_utf8(a.substr(at > 40 ? at - 40 : 0, 120)) << " // "
                                << text::to_utf8(b.substr(at > 40 ? at - 40 : 0, 120));
      }
      if (HasFailure()) return;
    }
  }
};

TEST_F(MappedWalks, DamageOfEveryKindGivesWhatTheRecordByRecordWalksGive) {
  std::mt19937 rng(20241222);
  std::vector<const Variant*> all;
  for (const Variant& v : kVariants) all.push_back(&v);
  compare(sound_file(rng, 2000), all, rng);
}

TEST_F(MappedWalks, WorkSplitOverThreadsGivesWhatTheRecordByRecordWalksGive) {
  ASSERT_GT(store::work_threads(), 1u) << "one processor: the split is not tested";
  std::mt19937 rng(20241223);
  // At once, the damage that changes what the threads see: deleted records, codes, kinds
  // and texts.
  std::vector<const Variant*> some;
  for (const Variant& v : kVariants) {
    const std::string name = v.name;
    if (name.starts_with("deleted cards") || name.starts_with("classes out of order") ||
        name == "damaged text lengths") {
      some.push_back(&v);
    }
  }
  ASSERT_EQ(some.size(), 3u);
  const Variant all_of_them{"deleted cards, odd codes and kinds, damaged texts",
                            [&](std::vector<QuizRecord>& rs, std::mt19937& r) {
                              for (const Variant* v : some) v->damage(rs, r);
                            }};
  searches_only_ = true;
  compare(sound_file(rng, kManyCards), {&all_of_them}, rng);
}

}  // namespace

// The walks over the mapped data file take the links of the records from a table, test
// records where they lie and split the work over several threads. Whatever the file
// holds, damage of every kind included, each walk must give what a plain walk gives that
// reads every record whole as it reaches it: the same results, the same messages, and
// the same record left in the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "csv/csv_layout.h"
#include "csv/export.h"
#include "support/chain_stops.h"
#include "support/scripted_host.h"
#include "search/listing.h"
#include "search/record_filter.h"
#include "store/chain_index.h"
#include "store/compaction.h"
#include "store/data_file.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "store/record_files.h"
#include "store/work_split.h"
#include "support/seeded_random.h"
#include "support/work_dir.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace {

using store::QuizRecord;

// Enough records that every walk splits its work over several threads.
constexpr int kManyCards = 34000;

// Both link fields get `next`. The damage below rewrites `next` alone, so on a damaged record
// `spare_link` still holds the old link.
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
  // The order counts: some_text() turns a draw of index 1 to 4 back into piece 0 in 200 of 201
  // cases, so "card " is as rare as the zebra spellings. A new common piece belongs behind index
  // 4.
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
  // Zero parts is a possible draw, so some cards have empty texts.
  const std::size_t parts = std::uniform_int_distribution<std::size_t>(0, 14)(rng);
  for (std::size_t i = 0; i < parts; ++i) {
    std::size_t p = std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng);
    // The keyword stays rare, so that searches for it find a few cards.
    if (p <= 4 && std::uniform_int_distribution<int>(0, 200)(rng) != 0) p = 0;
    t += pieces[p];
  }
  // The cut is by bytes, so it can leave the first half of a two-byte character or a lone CR at
  // the end of the field.
  return t.substr(0, most);
}

// Header, cards of classes 1 to 100 in chain order, one in ten of them placed behind the
// others in shuffled order as cards added later lie, and the end marker last.
std::vector<QuizRecord> sound_file(std::mt19937& rng, int cards) {
  // Cards are spread evenly over the classes, in rising order along the chain. With 2000 cards,
  // card 0 gets class 1 and a code of 11 to 13, and card 1999 gets 1 + 199900 / 2000 = 100 and a
  // code of 1001 to 1003.
  std::vector<int> codes(static_cast<std::size_t>(cards));
  for (int i = 0; i < cards; ++i) {
    codes[static_cast<std::size_t>(i)] = (1 + i * 100 / cards) * 10 + 1 + static_cast<int>(rng() % 3);
  }
  // `place[i]` is the record number of the i-th card of the chain. Numbers start at 1 because
  // record 0 is the header.
  std::vector<std::int32_t> place(static_cast<std::size_t>(cards));
  std::vector<std::int32_t> late;
  std::int32_t next_place = 1;
  for (int i = 0; i < cards; ++i) {
    // Card 0 is never late, so the header of a sound file leads to record 1.
    if (i > 0 && rng() % 10 == 0) {
      late.push_back(i);
    } else {
      place[static_cast<std::size_t>(i)] = next_place++;
    }
  }
  // The late cards share the numbers that are left. With 10 cards of which 2 are late,
  // `next_place` ends at 9 and the tail is 9 and 10 in shuffled order.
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
    // Roughly one card in 130 gets the key "c12", the text that the "@c12" filter carries behind
    // its @.
    if (rng() % 5 == 0) r.title_key.assign(std::string(1, static_cast<char>('a' + rng() % 26)) + "12");
    rs[static_cast<std::size_t>(place[static_cast<std::size_t>(i)])] = r;
  }
  // The end marker links to the number just past the file, so a walk has to stop at the marker
  // instead of following its link.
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
  // `rs.size() - 2` is the number of cards in a file as sound_file() makes it: with 2000 cards,
  // 0.6 is 1200 links on from the first card. The links are followed unchecked, so the chain must
  // still be whole up to that point and `part` must not exceed 1.
  const auto steps = static_cast<int>(part * static_cast<double>(rs.size() - 2));
  std::int32_t r = rs[0].next;
  for (int i = 0; i < steps; ++i) r = rs[static_cast<std::size_t>(r)].next;
  return r;
}
// Record r of the file.
QuizRecord& at(std::vector<QuizRecord>& rs, std::int32_t r) { return rs[static_cast<std::size_t>(r)]; }

// `damage` draws from the test's own generator, so a failing variant can be repeated from the
// seed.
struct Variant {
  const char* name;
  std::function<void(std::vector<QuizRecord>&, std::mt19937&)> damage;
};

// The names are more than labels. compare() knows the torn file by its name, since its damage is
// cut from the bytes and its function does nothing, and the threaded test picks its variants by
// name.
const Variant kVariants[] = {
    {"sound", [](auto&, auto&) {}},
    {"deleted cards and an unreachable tail",
     [](std::vector<QuizRecord>& rs, std::mt19937& rng) {
       // The header and the last record are spared. A card that becomes deleted stays linked, so
       // the walks have to pass over it.
       for (std::size_t n = 1; n + 1 < rs.size(); ++n) {
         if (rng() % 20 == 0) {
           rs[n].kind = store::kDeleted;
           rs[n].body.assign_blank();
         }
       }
       // Both records lie behind the end marker and no link of the sound chain leads to them.
       // Compaction must report one card left out: the second record counts, the deleted one does
       // not.
       rs.push_back(blank(store::kDeleted, 3, 51));
       rs.push_back(blank(store::kCard, 5, 52));
     }},
    {"deleted physically last record on the chain",
     [](std::vector<QuizRecord>& rs, std::mt19937&) {
       // The last card leads to a deleted record behind the end marker, which leads back to it.
       const auto end = static_cast<std::int32_t>(rs.size()) - 1;
       // Now the chain comes to the physically last record before the marker, and that record is
       // deleted. Start-up's walk ends there, while a listing goes on through its link to the
       // marker.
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
       // Each roll from 0 to 4 hits about one record in 400. Code 31 puts class 3 among later
       // classes, 1011 is class 101, the third case clears the units digit (572 becomes 570), 7
       // has no class of its own, and -25 is negative.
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
         // The lengths exceed what sound_file() ever stores in these fields, which is at most 175,
         // 128 and 10 bytes. The three rolls are independent, so one record can have several
         // damaged lengths.
         if (rng() % 50 == 0) rs[n].body.length = 255;
         if (rng() % 50 == 0) rs[n].subject.length = 200;
         if (rng() % 50 == 0) rs[n].note.length = 99;
       }
     }},
    {"no end marker: the physically last record ends the chain",
     [](std::vector<QuizRecord>& rs, std::mt19937&) {
       // The marker's place is taken by a card whose link leads outside the file. Being physically
       // last, it must end the walks before that link is followed.
       rs.back() = blank(store::kCard, static_cast<std::int32_t>(rs.size()) + 3, 1001);
     }},
    {"a torn last record", [](auto&, auto&) {}},
    {"header of another program", [](auto& rs, auto&) { rs[0].kind = 9; }},
    {"header linked to itself", [](auto& rs, auto&) { rs[0].next = 0; }},
};

// The program's walks over the data file, as start-up opens it.
struct Side {
  Side() : file(os::posix_file_layer(), host) {}

  // Opens QA.QAF as start-up does, with the index walked.
  store::WalkResult open() {
    // A stopped walk still leaves its message, its result and a partly filled index. The listings
    // go on with that index, as the plain side does with its own.
    file.data_file_name = "QA.QAF";
    file.quiz_open();
    store::WalkResult walked = store::WalkResult::Loaded;
    if (const auto stop = testing_support::stop_of([&] { walked = store::file_read_all(file, index); })) {
      show(*stop);
      walked = store::walk_result(*stop);
    }
    return walked;
  }
  // A walk's stop, shown as the front ends show it.
  void show(const store::ChainStop& stop) {
    const store::Message m = stop.message();
    host.message_box(m.text, m.caption, host::Buttons::Ok);
  }
  std::string buffer() const { return buffer_text(file.record_buffer, file.position()); }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : host.take_messages()) out.push_back(text::to_utf8(m.text) + " | " + m.caption);
    return out;
  }
  // The position is part of the text, so a walk that leaves the right record but a wrong file
  // position also shows as a difference.
  static std::string buffer_text(const QuizRecord& rec, std::int32_t position) {
    const QuizRecord::Bytes b = rec.encoded();
    return std::string(reinterpret_cast<const char*>(b.data()), b.size()) + "@" + std::to_string(position);
  }

  // `host` has to stay above `file`: members are built in the order of their declaration, and the
  // constructor hands `host` to `file`.
  host::ScriptedHost host;
  store::DataFile file;
  store::ChainIndex index;
  defs::Definitions defs;
};

// What a listing gave.
std::string listed_text(const std::vector<search::ListedRow>& rows, int wide_key) {
  std::string out;
  for (const search::ListedRow& row : rows) {
    for (const std::string& cell : row.cells) out += cell + "\t";
    out += std::to_string(row.record) + "\n";
  }
  return out + "wide " + std::to_string(wide_key);
}

// `state` comes by value, so what one listing writes into it, such as the wide key, cannot reach
// the next. `rows` lives outside the guarded call, so the rows found before a stop are compared
// too.
std::string listed(Side& side, const search::SearchTexts& texts, search::SearchState state, int current_class) {
  try {
    std::vector<search::ListedRow> rows;
    if (const auto stop = testing_support::stop_of(
            [&] { search::file_read_quiz_into(rows, side.file, side.index, side.defs, state, texts, current_class); }))
      side.show(*stop);
    return listed_text(rows, state.wide_key);
  } catch (const os::IoError& e) {
    // Listed text ends in "wide" and a number, so an error text can never equal what the plain
    // walk gives and shows as a difference.
    return "error " + std::to_string(e.code());
  }
}

struct Filter {
  const char* name;
  search::SearchTexts texts;
  int current_class;
  std::function<void(search::SearchState&)> set;
};

// Every filter starts from a fresh SearchState and `set` changes only what it names: "attribute 2"
// switches the other two attributes off and leaves the second at its default.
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

// The second keyword need not be tested, because no filter sets it without the first. A new filter
// with only `k2` would be taken for a class listing.
bool is_search(const Filter& f) { return !f.texts.k1.empty() || !f.texts.note.empty(); }

// Everything one side's walks give, in order, each entry labelled.
using Transcript = std::vector<std::pair<std::string, std::string>>;

// The walks as the program's steps say them, plainly: each record read whole into the
// buffer as the walk reaches it, nothing gathered, kept or split. The oracle of the walks.
class PlainWalks {
 public:
  explicit PlainWalks(std::string bytes) : bytes_(std::move(bytes)) {}

  // The division drops a torn record at the end. A file of 2002 records that is 100 bytes short
  // has 2001, and its end marker is gone.
  std::int32_t total() const { return static_cast<std::int32_t>(bytes_.size() / store::kRecordSize); }
  store::RecordView view(std::int32_t n) const {
    return store::RecordView(reinterpret_cast<const std::uint8_t*>(bytes_.data()) +
                             static_cast<std::size_t>(n) * store::kRecordSize);
  }
  // Reads record n into the buffer.
  const QuizRecord& read(std::int32_t n) {
    // The result refers to the one buffer, which the next read overwrites, so callers keep what
    // they need beyond that. The position moves to the record behind the one read.
    buffer_ = QuizRecord::decode(view(n).bytes());
    position_ = n + 1;
    return buffer_;
  }
  std::string buffer() const { return Side::buffer_text(buffer_, position_); }
  std::string messages() {
    std::string shown;
    for (const std::string& m : messages_) shown += m + "\n";
    messages_.clear();
    return shown;
  }
  // The record number is the caption of the message, so which record a walk blames is compared as
  // well.
  void damage(std::int32_t record) {
    messages_.push_back(text::to_utf8(text::sj("ﾃﾞｰﾀ保管が異常です。終了します")) + " | " +
                        text::right_aligned(record, 4));
  }
  // The text is UTF-8 already while the caption stays in Shift JIS, because Side::messages()
  // converts only the text of a message.
  void foreign() { messages_.push_back("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します | " + text::sj("警告")); }
  // Only the position goes back to 0. The buffer keeps its record, which the transcript checks.
  void reopened() { position_ = 0; }
  // Leaves the changed record in the buffer and the position behind it, just as a read of the
  // changed record would.
  void write_next(std::int32_t n, std::int32_t next) {
    read(n);
    buffer_.next = next;
    const QuizRecord::Bytes b = buffer_.encoded();
    bytes_.replace(static_cast<std::size_t>(n) * store::kRecordSize, b.size(),
                   reinterpret_cast<const char*>(b.data()), b.size());
  }
  const std::string& bytes() const { return bytes_; }

  // Start-up's walk: from the header's next, a record linked to itself or outside the
  // file, or more reads than records, is damage.
  store::WalkResult read_all(store::ChainIndex& index) {
    index.clear();
    // The header is read before its kind is tested, so a foreign file leaves its first record in
    // the buffer and the index empty.
    if (read(0).kind == 0 || buffer_.kind > 4) {
      foreign();
      return store::WalkResult::ForeignFile;
    }
    int highest = 0, current = 0;
    std::int32_t holder = 0;
    std::int32_t r = buffer_.next;
    for (std::int32_t steps = 0;; ++steps) {
      // A link that leads outside is blamed on the record that holds it, at first the header,
      // because the target does not exist. Too many reads are blamed on the record about to be
      // read.
      if (r < 0 || r >= total()) return damaged(holder);
      if (steps >= total()) return damaged(r);
      const QuizRecord& rec = read(r);
      // A code below 10 names no class, so the record counts with the class before it: code 7
      // behind class 57 belongs to 57. In a sound file the end marker, with code 0, therefore
      // becomes the last record of class 100.
      if (rec.code >= 10) current = rec.code / 10;
      // The class tables are used up to index 100. A record of class 101 is passed over and not
      // counted, and so are records with a code below 10 right behind it.
      if (current <= 100) {
        if (rec.kind == store::kCard) {
          ++index.record_count;
          index.last_chain_record = r;
        }
        // A class gets a first record only while the classes rise. A card of class 3 met behind
        // class 57 moves only the last record of class 3.
        if (current > highest) {
          highest = current;
          if (rec.kind != store::kHeader) index.class_first[current] = index.class_last[current] = r;
        } else {
          index.class_last[current] = r;
        }
      }
      // This comes after the counting, so a card linked to itself is still in the counts, and
      // before the end test, so a self-link is damage even on the physically last record.
      if (rec.next == r) return damaged(r);
      if (rec.kind == store::kEndMarker || r == total() - 1) break;
      holder = r;
      r = rec.next;
    }
    // Going upwards carries a value over several empty classes: if class 3 ends at record 60 and
    // classes 4 and 5 are empty, both get 60. Class 100 is not filled.
    for (int c = 1; c <= 99; ++c) {
      if (index.class_last[c] == 0) index.class_last[c] = index.class_last[c - 1];
    }
    return store::WalkResult::Loaded;
  }

  store::CheckCounts check() {
    // The check reports nothing as damage. The chain is followed through views for at most as many
    // steps as there are records, so a loop just ends with `chain_length` equal to the total.
    store::CheckCounts counts;
    counts.physical = total();
    int highest = 0;
    std::int32_t r = 0;
    for (std::int32_t steps = 0; steps < total(); ++steps) {
      const store::RecordView rec = view(r);
      ++counts.chain_length;
      if (rec.kind() == store::kCard) {
        const int k = rec.code() / 10;
        // `highest` is not capped at 100: behind a card of class 101, each later card of class 100
        // or less counts as an order error.
        highest = std::max(highest, k);
        if (k < highest) ++counts.order_errors;
      }
      if (rec.kind() == store::kEndMarker || r == total() - 1) break;
      r = rec.next();
      if (r < 0 || r >= total()) break;
    }
    // This pass goes in physical order, so it also sees records that the chain does not reach. A
    // link to 0 is odd on any record but the header.
    for (std::int32_t n = 0; n < total(); ++n) {
      const store::RecordView rec = view(n);
      const int c = rec.code() / 10;
      // A card of a class is known whatever its attribute digit: it is listed as attribute 1.
      if (rec.kind() == 0 || rec.kind() > 4 || (rec.kind() == store::kCard && (c < 1 || c > 100)) ||
          rec.next() < 0 || (rec.next() == 0 && n != 0)) {
        ++counts.unknown;
      }
    }
    // The views left the buffer alone. This read puts the physically last record there, with the
    // position at the end of the file.
    read(total() - 1);
    return counts;
  }

  std::vector<search::ListedRow> list(const store::ChainIndex& index, const defs::Definitions& defs,
                                      search::SearchState& state, const search::SearchTexts& texts, int current_class) {
    state.wide_key = search::compute_wide_key(state.aimai, texts.k1, texts.k2, texts.note);
    std::vector<search::ListedRow> rows;
    const search::RecordFilter filter(state, texts, current_class);
    // Only a listing without search texts may jump to its class, since a search has to test the
    // records of the whole chain.
    bool shortcut = texts.k1.empty() && texts.k2.empty() && texts.note.empty();
    std::int32_t current = 0;
    std::int32_t next = read(0).next;
    std::int16_t code = buffer_.code;
    std::int32_t steps = 0;
    for (;;) {
      std::int32_t n = next;
      // The jump waits for a record with a code above 0, and the header of a sound file has 0. A
      // listing of class 57 thus reads the first card, then goes to the first record of class 57.
      // A class without one has entry 0, which leads back to the header, and the chain is walked
      // from there without a further jump.
      if (shortcut && code > 0) {
        shortcut = false;
        if (current_class > 1 && current_class <= 100 && index.class_first[current_class] != current) {
          n = index.class_first[current_class];
          // The jump starts a new stretch, so the allowance of reads starts again.
          steps = 0;
        }
      }
      // A link outside the file is blamed on its holder, `current`; a self-link or a loop is
      // blamed on the record it leads to. As `current` starts at 0, a header linked to itself is
      // caught here as well.
      if (n < 0 || n >= total()) return damaged_list(rows, current);
      if (n == current || steps >= total()) return damaged_list(rows, n);
      const QuizRecord& rec = read(n);
      current = n;
      ++steps;
      next = rec.next;
      code = rec.code;
      // This skips the end test below, so a deleted record does not end the listing even when it
      // is physically last.
      if (rec.kind == store::kDeleted) continue;
      if (filter.passes(rec)) {
        rows.push_back({search::row_cells(rec, static_cast<int>(rows.size()) + 1, defs), n, rec.card_code()});
        // The full list returns at once, so the record of its last row is the one left in the
        // buffer.
        if (rows.size() == search::kMaxRows) return rows;
      }
      if (rec.kind == store::kEndMarker || n + 1 >= total()) return rows;
    }
  }

  // Export's walk, with the class jumps through the file's own first-record table.
  bool export_cards(std::string& csv) {
    store::ChainIndex table;
    const store::WalkResult loaded = read_all(table);
    if (loaded != store::WalkResult::Loaded) return false;
    // `w` is the class being written and `n` the last class looked up in the table. Both start at
    // 0, so the first card of class 1 is not written when first met: it moves `n` to 1, and the
    // walk comes to it again through the table.
    std::int32_t p = 0, holder = 0, steps = 0;
    int w = 0, n = 0;
    for (;;) {
      // The comma drops the walk result of damaged() and returns false; the call is there for its
      // message.
      if (p < 0 || p >= total()) return damaged(holder), false;
      if (++steps > total()) return damaged(p), false;
      const std::int32_t at = p;
      const QuizRecord rec = read(at);
      // `last` is the record read last. A jump reads one more record, so it can differ from `at`.
      std::int32_t last = at;
      if (rec.kind == 0 || rec.kind > 4) return foreign(), false;
      p = rec.next;
      holder = at;
      // A card of a class goes out whatever its attribute digit; a code below 10 by its units.
      const int c = rec.code / 10, a = rec.code % 10;
      if (c >= w && (rec.code >= 10 || (a >= 1 && a <= 3)) && rec.next >= 0) {
        if (c == w) {
          csv::append_export_line(csv, view(at), n);
          csv += "\r\n";
        } else if (c <= 100 && n < 100) {
          ++n;
          // An empty class has entry 0, so the walk returns to the header with `w` taken from the
          // header's code, and the next record of a higher class moves `n` on again. The bound on
          // `n` keeps the index within the table.
          p = table.class_first[n];
          w = read(p).code / 10;
          last = p;
          // Reads are counted per stretch between jumps, because a jump may lead back over records
          // already read.
          steps = 0;
        }
      }
      // Only the physically last record ends this walk. An end marker that lies elsewhere is left
      // through its link like any other record.
      if (last == total() - 1) return true;
    }
  }

  // Compaction's walk: the records that are not deleted, in chain order, to the end
  // marker, each built afresh with its links renumbered; a chain that ends without one
  // (on the physically last record, or at a link just past it) gets it back.
  bool compact(std::string& copy) {
    std::int32_t s = 0, holder = 0, t = 0;
    bool end_missing = false;
    std::vector<bool> reached(static_cast<std::size_t>(total()), false);
    for (std::int32_t reads = 0;; ++reads) {
      // A link just past the file counts as a lost end marker, not as damage. The test on `reads`
      // keeps an empty file, where 0 equals the total, from passing as such a chain.
      if (s == total() && reads > 0) {
        end_missing = true;
        break;
      }
      if (s < 0 || s >= total()) return damaged(holder), false;
      if (reads >= total()) return damaged(s), false;
      reached[static_cast<std::size_t>(s)] = true;
      const QuizRecord src = read(s);
      if (src.kind != store::kDeleted) {
        // `t` is raised first, so each copy gets the number of the place behind its own: the
        // header, at place 0, gets 1.
        const QuizRecord::Bytes b = store_test::compacted(src, ++t);
        copy.append(reinterpret_cast<const char*>(b.data()), b.size());
      }
      // Record 0 is excepted, since a header whose kind is that of an end marker must not end the
      // copy at once.
      if (s != 0 && src.kind == store::kEndMarker) break;
      if (s == total() - 1) {
        end_missing = true;
        break;
      }
      holder = s;
      s = src.next;
    }
    if (end_missing) {
      QuizRecord end;
      end.kind = store::kEndMarker;
      end.blank_texts();
      const QuizRecord::Bytes b = store_test::compacted(end, ++t);
      copy.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // Cards the chain never came to are told of, not dropped in silence.
    int unreached = 0;
    // The records are decoded aside and not through read(), so the buffer still holds the last
    // record of the chain when it is compared.
    for (std::int32_t r = 0; r < total(); ++r) {
      const QuizRecord rec =
          QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes_.data()) + static_cast<std::size_t>(r) * store::kRecordSize);
      if (!reached[static_cast<std::size_t>(r)] && rec.kind == store::kCard) ++unreached;
    }
    if (unreached > 0) {
      messages_.push_back(text::to_utf8(std::to_string(unreached) +
                                        text::sj("枚のカードはチェーンから外れていたため、整理後のデータに含まれていません。")) +
                          " | " + text::sj("データの整理"));
    }
    return true;
  }

 private:
  store::WalkResult damaged(std::int32_t record) {
    damage(record);
    return store::WalkResult::Damaged;
  }
  // The rows found before the damage are kept, since the program shows them along with the
  // message.
  std::vector<search::ListedRow> damaged_list(std::vector<search::ListedRow>& rows, std::int32_t record) {
    damage(record);
    return rows;
  }

  std::string bytes_;
  QuizRecord buffer_;
  std::int32_t position_ = 0;
  std::vector<std::string> messages_;
};

std::string index_text(store::WalkResult walked, const store::ChainIndex& index) {
  std::string out = std::to_string(static_cast<int>(walked)) + " " + std::to_string(index.record_count) + " " +
                    std::to_string(index.last_chain_record);
  for (const std::int32_t r : index.class_first) out += " " + std::to_string(r);
  for (const std::int32_t r : index.class_last) out += " " + std::to_string(r);
  return out;
}

std::string check_text(const store::CheckCounts& counts) {
  std::string out;
  for (const std::string& line : store::check_texts(counts)) out += text::to_utf8(line);
  return out;
}

class MappedWalks : public testing_support::InWorkDir {
 protected:
  std::string file_bytes(const std::vector<QuizRecord>& rs, bool torn) {
    std::string bytes = bytes_of(rs);
    // The cut falls inside the last record, so the file is no longer a whole number of records.
    if (torn) bytes.resize(bytes.size() - 100);
    return bytes;
  }

  // Start-up's walk, the check, the listings, an export and a compaction of the file, by
  // the program.
  Transcript run(const std::vector<QuizRecord>& rs, bool torn) {
    Transcript t;
    // An export left by the variant before would otherwise be read back as the result of an export
    // that stopped.
    std::remove("QA.CSV");
    testing_support::write_file("QA.QAF", file_bytes(rs, torn));
    Side side;
    // Each step makes three entries. Taking the messages empties the host, so a message is held
    // against the step that showed it. plain() has to note the same steps under the same names and
    // in the same order.
    const auto note = [&](const std::string& what, std::string value) {
      t.emplace_back(what, std::move(value));
      std::string shown;
      for (const std::string& m : side.messages()) shown += m + "\n";
      t.emplace_back(what + ": messages", shown);
      t.emplace_back(what + ": buffer", side.buffer());
    };
    const store::WalkResult walked = side.open();
    note("walk", index_text(walked, side.index));
    if (walked == store::WalkResult::ForeignFile) return t;

    note("check", check_text(store::check_data_file(side.file)));

    for (const Filter& f : filters()) {
      if (searches_only_ && !is_search(f)) continue;
      search::SearchState state;
      f.set(state);
      note(std::string("list ") + f.name, listed(side, f.texts, state, f.current_class));
    }

    // The header's first card taken out of the chain after the walk: the searches that
    // follow go the chain as it is now, not as the walk found it.
    side.file.read_record(0);
    // The header is relinked to the second card through the file itself, while `side.index` stays
    // as the walk left it. A header that leads to itself or outside has no first card to take out,
    // and plain() skips the step on the same test.
    const std::int32_t first = side.file.record_buffer.next;
    if (first > 0 && first < side.file.file_records()) {
      side.file.read_record(first);
      const std::int32_t second = side.file.record_buffer.next;
      side.file.read_record(0);
      side.file.record_buffer.next = second;
      side.file.write_record(0);
      for (const Filter& f : filters()) {
        if (!is_search(f)) continue;
        search::SearchState state;
        f.set(state);
        note(std::string("list after the relinking ") + f.name, listed(side, f.texts, state, f.current_class));
      }
    }

    // The export is given the path and works on the file as relinked above, as the plain side's
    // export does.
    side.file.f_close();
    const bool exported = !testing_support::shown_stop(
        side.host, [&] { csv::export_file(side.file, dir.file("QA.QAF"), dir.file("QA.CSV")); });
    // The outcome goes in front of the CSV bytes. The plain side gives no CSV text after a stop,
    // so a half-written file shows as a difference.
    note("export", std::to_string(exported) + testing_support::read_file("QA.CSV"));
    if (side.file.handle_open()) side.file.f_close();

    // The file is written afresh so that compaction meets the variant's own damage and not the
    // relinked header.
    testing_support::write_file("QA.QAF", file_bytes(rs, torn));
    side.file.data_file_name = "QA.QAF";
    side.file.quiz_open();
    const store::Compacted compacted = store::del_record(side.file);
    // What it came to is told as the front ends tell it.
    for (const store::Message& m : store::compaction_messages(compacted))
      side.host.message_box(m.text, m.caption, host::Buttons::Ok);
    // The whole file is compared: the compacted copy after success, the untouched original after a
    // stop.
    note("compact", std::to_string(static_cast<int>(compacted.result)) + testing_support::read_file("QA.QAF"));
    side.file.f_close();
    return t;
  }

  // The same by the plain walks.
  Transcript plain(const std::vector<QuizRecord>& rs, bool torn) {
    Transcript t;
    PlainWalks file(file_bytes(rs, torn));
    const auto note = [&](const std::string& what, std::string value) {
      t.emplace_back(what, std::move(value));
      t.emplace_back(what + ": messages", file.messages());
      t.emplace_back(what + ": buffer", file.buffer());
    };
    store::ChainIndex index;
    const store::WalkResult walked = file.read_all(index);
    note("walk", index_text(walked, index));
    if (walked == store::WalkResult::ForeignFile) return t;
    note("check", check_text(file.check()));
    const defs::Definitions defs;
    // The same walk serves both rounds of listings. `index` is not built again after the
    // relinking, to match the program's side.
    const auto list_all = [&](const std::string& what, bool searches) {
      for (const Filter& f : filters()) {
        if (searches && !is_search(f)) continue;
        search::SearchState state;
        f.set(state);
        const std::vector<search::ListedRow> rows = file.list(index, defs, state, f.texts, f.current_class);
        note(what + f.name, listed_text(rows, state.wide_key));
      }
    };
    list_all("list ", searches_only_);
    const std::int32_t first = file.read(0).next;
    if (first > 0 && first < file.total()) {
      const std::int32_t second = file.read(first).next;
      file.write_next(0, second);
      list_all("list after the relinking ", true);
    }
    std::string csv;
    const bool exported = file.export_cards(csv);
    // Only a finished export sets the position back; after a stop it stays behind the record read
    // last.
    if (exported) file.reopened();
    note("export", std::to_string(exported) + (exported ? csv : ""));

    file = PlainWalks(file_bytes(rs, torn));
    std::string copy;
    const bool compacted = file.compact(copy);
    file.reopened();
    // 0 and 1 stand for the values of the program's compaction result, with 0 for success.
    note("compact", std::to_string(compacted ? 0 : 1) + (compacted ? copy : file.bytes()));
    return t;
  }

  bool searches_only_ = false;  // class listings split no work over threads

  // Each variant of `sound` run both ways, compared entry by entry.
  void compare(const std::vector<QuizRecord>& sound, const std::vector<const Variant*>& variants, std::mt19937& rng) {
    for (const Variant* v : variants) {
      SCOPED_TRACE(v->name);
      // Each variant starts from its own copy of the sound file, but the generator runs on, so the
      // random damage of a variant also depends on those before it.
      std::vector<QuizRecord> rs = sound;
      v->damage(rs, rng);
      const bool torn = std::string(v->name) == "a torn last record";
      const Transcript walked = run(rs, torn);
      const Transcript expected = plain(rs, torn);
      // The loop indexes both transcripts alike, so unequal lengths have to end the test here.
      ASSERT_EQ(walked.size(), expected.size());
      for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(walked[i].first, expected[i].first);
        // Compared by their bytes: a difference shows where, not the whole of both.
        const std::string& a = walked[i].second;
        const std::string& b = expected[i].second;
        // With both ends given, the search stops at the shorter text, so `at` is a valid start for
        // substr() in both even when one text is the beginning of the other.
        const auto at =
            static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
        EXPECT_EQ(a == b, true) << walked[i].first << " differs at byte " << at << " of " << a.size() << " / "
                                << b.size() << ": " << text::to_utf8(a.substr(at > 40 ? at - 40 : 0, 120)) << " // "
                                << text::to_utf8(b.substr(at > 40 ? at - 40 : 0, 120));
      }
      // All differing entries of one variant are reported, then the rest of the variants are left
      // out.
      if (HasFailure()) return;
    }
  }
};

TEST_F(MappedWalks, DamageOfEveryKindGivesWhatThePlainWalksGive) {
  testing_support::SeededRandom rng(20241222);
  std::vector<const Variant*> all;
  for (const Variant& v : kVariants) all.push_back(&v);
  compare(sound_file(rng, 2000), all, rng);
}

TEST_F(MappedWalks, WorkSplitOverThreadsGivesWhatThePlainWalksGive) {
  // On a single processor the test fails outright, so the split cannot go untested unnoticed.
  ASSERT_GT(store::work_threads(), 1u) << "one processor: the split is not tested";
  testing_support::SeededRandom rng(20241223);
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
  // The variants are found by their names, so a renamed one would otherwise drop out unnoticed.
  ASSERT_EQ(some.size(), 3u);
  const Variant all_of_them{"deleted cards, odd codes and kinds, damaged texts",
                            [&](std::vector<QuizRecord>& rs, std::mt19937& r) {
                              // The order matters: the first variant appends two records, so the
                              // loops of the later two spare the last appended card and can also
                              // hit the end marker.
                              for (const Variant* v : some) v->damage(rs, r);
                            }};
  searches_only_ = true;
  compare(sound_file(rng, kManyCards), {&all_of_them}, rng);
}

}  // namespace

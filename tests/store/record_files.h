// Data files built record by record for the store tests.
#pragma once

#include <string>
#include <vector>

#include "support/scripted_host.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "support/work_dir.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace store_test {

inline store::QuizRecord record(int kind, int next, int code) {
  store::QuizRecord r;
  r.blank_texts();
  r.kind = static_cast<std::uint8_t>(kind);
  r.spare_link = r.next = next;
  r.code = static_cast<std::int16_t>(code);
  return r;
}
inline store::QuizRecord header(int next = 1) { return record(store::kHeader, next, 0); }
inline store::QuizRecord card(int code, int next) { return record(store::kCard, next, code); }
inline store::QuizRecord end_marker(int number) { return record(store::kEndMarker, number + 1, 0); }

// Record `r` with `stamp` in its note, so that a read shows which write it gives.
inline store::QuizRecord stamped(store::QuizRecord r, int stamp) {
  r.note.assign(text::right_aligned(stamp, 10));
  return r;
}

// Header, then a card of class 1 at each of `places` (the record numbers 1 to n in any
// order), chained in that order and stamped with its place in the chain, then the end
// marker, physically last: the file of cards added over time.
inline std::vector<store::QuizRecord> chained_at(const std::vector<std::int32_t>& places) {
  const auto n = static_cast<std::int32_t>(places.size());
  std::vector<store::QuizRecord> rs(places.size() + 2);
  rs[0] = header(places[0]);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t next = i + 1 < n ? places[static_cast<std::size_t>(i) + 1] : n + 1;
    rs[static_cast<std::size_t>(places[static_cast<std::size_t>(i)])] = stamped(card(11, next), i);
  }
  rs[static_cast<std::size_t>(n) + 1] = end_marker(n + 1);
  return rs;
}

// The twelve records of a new file: header, start records of classes 1..10, end marker.
inline std::vector<store::QuizRecord> new_file_records() {
  std::vector<store::QuizRecord> rs{header()};
  for (int i = 1; i <= 10; ++i) {
    rs.push_back(card(i * 10 + 1, i + 1));
    rs.back().subject.assign(text::sj("ｽﾀｰﾄ"));
  }
  rs.push_back(end_marker(11));
  return rs;
}

// Record `src` as compaction copies it to place `link`: built afresh, each text assigned
// (so cut to its field), both links `link`.
inline store::QuizRecord::Bytes compacted(const store::QuizRecord& src, std::int32_t link) {
  store::QuizRecord c = src;
  c.note.assign(src.note.view());
  c.title_key.assign(src.title_key.view());
  c.subject.assign(src.subject.view());
  c.body.assign(src.body.view());
  c.spare_link = c.next = link;
  return c.encoded();
}

inline std::string file_bytes(const std::vector<store::QuizRecord>& records) {
  std::string out;
  for (const store::QuizRecord& r : records) {
    const store::QuizRecord::Bytes b = r.encoded();
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

// Every test in a fresh working folder, with a scripted host and a data file on the
// real file layer.
class StoreTest : public testing_support::InWorkDir {
 protected:
  explicit StoreTest(testing_support::Place place = testing_support::Place::Disk) : InWorkDir(place) {}

  // Writes QA.QAF from `records` and opens it as the data file.
  void open_records(const std::vector<store::QuizRecord>& records) {
    testing_support::write_file("QA.QAF", file_bytes(records));
    file.quiz_open();
    ASSERT_TRUE(file.data_file_open);
  }

  host::ScriptedHost host;
  store::DataFile file{os::posix_file_layer(), host};
  store::ChainIndex index;
};

}  // namespace store_test

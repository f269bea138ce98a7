// The data file's records are read from its mapping: the file's own pages, or where the
// file system does not map files, the file layer's copy of it. Either way every read must
// give what was last written, across a file that grows past the mapping, and a walk that
// looks at records in place must leave the record buffer as reading them would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "csv/export.h"
#include "record_files.h"
#include "store/compaction.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "store/work_split.h"
#include "support/seeded_random.h"
#include "text/sjis.h"

namespace {

using namespace store_test;
using store::QuizRecord;

// Run on the file's pages (true) and on the layer's copy of the file (false).
class MapTest : public StoreTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Files of thousands of records written in place, each write flushed: in memory.
  MapTest() : StoreTest(testing_support::Place::Memory) {}

  // A file of `cards` cards of class 1 in file order; opened through a layer that maps
  // and counts.
  void open_cards(int cards) {
    std::vector<QuizRecord> rs{header()};
    for (int n = 1; n <= cards; ++n) rs.push_back(stamped(card(11, n + 1), n));
    rs.push_back(end_marker(cards + 1));
    model = rs;
    testing_support::write_file("QA.QAF", file_bytes(rs));
    data.quiz_open();
    ASSERT_TRUE(data.data_file_open);
    ASSERT_TRUE(data.mapped());
  }

  void expect_read(std::int32_t n) {
    data.read_record(n);
    ASSERT_EQ(data.record_buffer.encoded(), model[static_cast<std::size_t>(n)].encoded()) << "record " << n;
    ASSERT_EQ(data.position(), n + 1);
  }

  void write(std::int32_t n, const QuizRecord& r) {
    data.record_buffer = r;
    data.write_record(n);
    if (n == static_cast<std::int32_t>(model.size())) {
      model.push_back(r);
    } else {
      model[static_cast<std::size_t>(n)] = r;
    }
  }

  std::int32_t size() const { return static_cast<std::int32_t>(model.size()); }

  os::PosixFileLayer disk{GetParam()};
  os::FaultFileLayer layer{disk};
  store::DataFile data{layer, host};
  std::vector<QuizRecord> model;
};

// Every read gives what was last written, whatever the order of reads and writes: in
// file order and by jumps, over records the link table gathered on a walk, across a
// file that grows past its mapping, after a read that failed once and was retried, and
// after a close and an open. One random session per case, on a chain in file order or
// one whose cards lie shuffled over the file, on the file's pages or the layer's copy.
struct SessionCase {
  const char* name;
  bool shuffled;   // the chain jumps about the file, as after months of typing
  bool map_files;  // the file's own pages (else the file layer's copy of it)
  std::uint32_t seed;
};

class ReadsFollowWrites : public StoreTest, public ::testing::WithParamInterface<SessionCase> {
 protected:
  // Thousands of writes in place, each flushed to the disk: in memory they cost what the
  // session itself costs.
  ReadsFollowWrites() : StoreTest(testing_support::Place::Memory) {}

  void SetUp() override {
    constexpr int kCards = 700;
    std::vector<std::int32_t> place(kCards);
    std::iota(place.begin(), place.end(), 1);
    if (GetParam().shuffled) std::shuffle(place.begin(), place.end(), std::mt19937(GetParam().seed));
    model = chained_at(place);
    chain_order = place;
    testing_support::write_file("QA.QAF", file_bytes(model));
    data.quiz_open();
    ASSERT_TRUE(data.data_file_open);
    ASSERT_TRUE(data.mapped());
  }

  std::int32_t size() const { return static_cast<std::int32_t>(model.size()); }
  std::int32_t below(std::int32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((seed >> 8) % static_cast<std::uint32_t>(n));
  }
  void expect_read(std::int32_t n) {
    data.read_record(n);
    ASSERT_EQ(data.record_buffer.encoded(), model[static_cast<std::size_t>(n)].encoded())
        << "record " << n << ", seed " << GetParam().seed;
    ASSERT_EQ(data.position(), n + 1);
  }
  void write(std::int32_t n, const QuizRecord& r) {
    data.record_buffer = r;
    data.write_record(n);
    if (n == size()) {
      model.push_back(r);
    } else {
      model[static_cast<std::size_t>(n)] = r;
    }
  }

  os::PosixFileLayer disk{GetParam().map_files};
  os::FaultFileLayer layer{disk};
  store::DataFile data{layer, host};
  std::vector<QuizRecord> model;
  std::vector<std::int32_t> chain_order;
  std::uint32_t seed = GetParam().seed;
};

TEST_P(ReadsFollowWrites, InARandomSession) {
  // A walk first, so that the link table and the chain order are kept while the file
  // changes under them.
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  int stamp = 1000;
  const std::int32_t opened = size();
  // The mapping leaves room for a megabyte more; the file grows by more than that.
  for (int i = 0; i < 12000; ++i) {
    switch (below(10)) {
      case 0:
      case 1:  // a jump
        expect_read(below(size()));
        break;
      case 2: {  // a run in file order, often over a stretch's edge
        const std::int32_t from = below(size());
        const std::int32_t stop = std::min(size(), from + 1 + below(300));
        for (std::int32_t n = from; n < stop && !HasFatalFailure(); ++n) expect_read(n);
        break;
      }
      case 3:
        write(below(size()), stamped(card(21, 5), ++stamp));
        break;
      case 4:
      case 5:
      case 6: {  // a new record at the end, read back at once and by a jump from the front
        const std::int32_t n = size();
        write(n, stamped(card(31, n + 1), ++stamp));
        expect_read(n);
        expect_read(below(40));
        break;
      }
      case 7: {  // a write, then the same record and its neighbour read back
        const std::int32_t n = below(size());
        write(n, stamped(card(41, n + 1), ++stamp));
        expect_read(n);
        if (n + 1 < size()) expect_read(n + 1);
        break;
      }
      case 8:  // a read that fails once and is retried
        layer.fail(os::FileOp::Read, 1, 1000 + 5);
        host.retries.push_back(true);
        expect_read(below(size()));
        layer.clear();
        host.retries.clear();
        break;
      case 9:
        if (below(50) == 0) {  // closed and opened again now and then
          data.f_close();
          data.quiz_open();
          ASSERT_TRUE(data.mapped());
        } else {
          expect_read(size() - 1);
        }
        break;
    }
    if (HasFatalFailure()) return;
  }
  ASSERT_GT(static_cast<std::int64_t>(size() - opened) * store::kRecordSize, std::int64_t{1} << 20);
  EXPECT_EQ(data.file_records(), size());
  for (const std::int32_t n : chain_order) expect_read(n);
  for (std::int32_t n = 0; n < size() && !HasFatalFailure(); ++n) expect_read(n);
  EXPECT_THROW(data.read_record(size()), os::IoError);  // past the end, as before
  data.f_close();
  EXPECT_EQ(testing_support::read_file("QA.QAF"), file_bytes(model));
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReadsFollowWrites,
                         ::testing::Values(SessionCase{"in_file_order_on_its_pages", false, true, 20241220},
                                           SessionCase{"in_file_order_on_a_copy", false, false, 20241221},
                                           SessionCase{"shuffled_on_its_pages", true, true, 7},
                                           SessionCase{"shuffled_on_a_copy", true, false, 11}),
                         [](const ::testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

TEST_P(MapTest, AViewKeepsItsMappingWhenTheFileGrowsPastIt) {
  open_cards(20);
  const std::shared_ptr<const os::Mapping> view = data.mapped_file();
  const std::int64_t room = view->bytes() / store::kRecordSize;
  for (std::int32_t n = size(); n <= room; ++n) write(n, stamped(card(31, n + 1), n));
  const std::shared_ptr<const os::Mapping> grown = data.mapped_file();
  EXPECT_NE(grown, view);
  EXPECT_GT(grown->bytes(), view->bytes());
  // The old view still reads the records it held, as the file has them.
  for (const std::int32_t n : {0, 7, 20, static_cast<std::int32_t>(room) - 1}) {
    EXPECT_EQ(std::memcmp(view->data() + static_cast<std::size_t>(n) * store::kRecordSize,
                          model[static_cast<std::size_t>(n)].encoded().data(), store::kRecordSize),
              0)
        << n;
  }
}

TEST_P(MapTest, ALookLeavesTheBufferUntilSettled) {
  open_cards(20);
  data.read_record(3);
  const store::RecordView seen = data.look(7);
  EXPECT_EQ(seen.note(), text::right_aligned(7, 10));
  EXPECT_EQ(data.record_buffer.note.view(), text::right_aligned(3, 10));
  EXPECT_EQ(data.position(), 4);
  data.look(9);
  data.settle();
  EXPECT_EQ(data.record_buffer.encoded(), model[9].encoded());
  EXPECT_EQ(data.position(), 10);
  data.settle();  // nothing more was looked at
  EXPECT_EQ(data.position(), 10);

  // A record written after a look is not replaced by the record looked at.
  data.look(2);
  write(5, stamped(card(41, 6), 555));
  data.settle();
  EXPECT_EQ(data.record_buffer.encoded(), model[5].encoded());
  EXPECT_EQ(data.position(), 6);

  // Closing settles what was looked at last.
  data.look(12);
  data.f_close();
  EXPECT_EQ(data.record_buffer.encoded(), model[12].encoded());
}

TEST_P(MapTest, TheLinksFollowEveryWrite) {
  open_cards(30);
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 30);
  // Card 10 now leads straight to the end marker; card 20 changes class.
  write(10, stamped(card(11, 31), 10));
  write(20, stamped(card(51, 21), 20));
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 10);
  EXPECT_EQ(index.last_chain_record, 10);
  // The file grows: a card linked in behind card 10.
  write(10, stamped(card(11, 32), 10));
  write(32, stamped(card(11, 31), 32));
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 11);
  EXPECT_EQ(index.last_chain_record, 32);
  // The new card is the physically last record: the walk ends on it, holding it.
  EXPECT_EQ(data.record_buffer.encoded(), model[32].encoded());
}

TEST_P(MapTest, LinksGatheredAsTheWalkGoesFollowAChainThatJumpsAboutTheFile) {
  // Records over several stretches of the link table, the chain jumping between them in
  // a shuffled order of the cards' places, so that the walk enters the stretches out of
  // file order and gathers them a few at a time.
  constexpr int kCards = 3 * (1 << store::LinkTable::kStretchShift) + 1234;
  std::vector<std::int32_t> place(kCards);
  std::iota(place.begin(), place.end(), 1);
  testing_support::SeededRandom shuffled(5);
  std::shuffle(place.begin(), place.end(), shuffled);
  model.assign(kCards + 2, QuizRecord{});
  model[0] = header(place[0]);
  for (int i = 0; i < kCards; ++i) {
    const std::int32_t next = i + 1 < kCards ? place[static_cast<std::size_t>(i) + 1] : kCards + 1;
    model[static_cast<std::size_t>(place[static_cast<std::size_t>(i)])] = card(11 + 10 * (i * 5 / kCards), next);
  }
  model[kCards + 1] = end_marker(kCards + 1);
  testing_support::write_file("QA.QAF", file_bytes(model));
  data.quiz_open();
  ASSERT_TRUE(data.mapped());
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, kCards);
  EXPECT_EQ(index.last_chain_record, place.back());
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(index.class_first[static_cast<std::size_t>(c)], place[static_cast<std::size_t>(((c - 1) * kCards + 4) / 5)]) << c;
  }
  const store::CheckCounts counts = store::check_data_file(data);
  EXPECT_EQ(counts.chain_length, kCards + 2);
  EXPECT_EQ(counts.order_errors, 0);
  EXPECT_EQ(counts.unknown, 0);

  // The file grows by a card linked in behind the last one, then by one well past the
  // table's room for growth, linked in too: the walk sees both.
  const auto end = static_cast<std::int32_t>(model.size());
  write(place.back(), card(51, end));
  write(end, card(51, end + 1));
  QuizRecord last = model[static_cast<std::size_t>(kCards + 1)];
  write(end + 1, last);
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, kCards + 1);
  EXPECT_EQ(index.last_chain_record, end);
  const std::int32_t far = end + 2 + (1 << store::LinkTable::kStretchShift) + 100;  // past the room
  for (std::int32_t n = end + 2; n < far; ++n) write(n, record(store::kDeleted, n + 1, 0));
  write(end, card(51, far));
  write(far, card(51, far + 1));
  write(far + 1, end_marker(far + 1));
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, kCards + 2);
  EXPECT_EQ(index.last_chain_record, far);
  EXPECT_EQ(store::check_data_file(data).unknown, 0);
}

TEST_P(MapTest, AFailedWriteDropsTheLinks) {
  open_cards(30);
  data.link(0);  // the links gathered
  layer.fail(os::FileOp::Write, 1, os::kDiskFull);
  data.record_buffer = stamped(card(11, 31), 3);
  EXPECT_THROW(data.write_record(3), os::IoError);  // given up
  // The record on disk may be anything now; the links are gathered from it again.
  write(3, stamped(card(11, 31), 3));
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 3);
}

TEST_P(MapTest, CompactionCopiesEachRecordAsIfBuiltAfresh) {
  // Records with every byte set: pads, bytes behind the texts, length bytes beyond their
  // fields. A copy must be what decoding, assigning each text and encoding gives.
  std::vector<QuizRecord> rs{header(2)};
  for (int n = 1; n <= 40; ++n) {
    QuizRecord::Bytes b;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(n * 7 + i * 13);
    QuizRecord r = QuizRecord::decode(b.data());
    r.kind = n % 9 == 0 ? store::kDeleted : store::kCard;
    r.code = static_cast<std::int16_t>(11 + n % 3);
    r.next = n == 40 ? 41 : (n % 2 ? n + 1 : n + 2);  // every other record is passed over
    rs.push_back(r);
  }
  rs[1].next = 3;
  rs.push_back(end_marker(41));
  testing_support::write_file("QA.QAF", file_bytes(rs));
  data.quiz_open();
  ASSERT_EQ(store::del_record(data).result, store::CompactResult::Done);

  std::string expected;
  std::int32_t t = 0;
  for (std::int32_t s = 0;; s = rs[static_cast<std::size_t>(s)].next) {
    const QuizRecord& src = rs[static_cast<std::size_t>(s)];
    if (src.kind != store::kDeleted) {
      const QuizRecord::Bytes b = compacted(src, ++t);
      expected.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    if (s == 41) break;
  }
  data.f_close();
  EXPECT_EQ(testing_support::read_file("QA.QAF"), expected);
}

TEST_P(MapTest, AFailureWhileCopyingFromTheMappingLeavesTheOldFiles) {
  // Large enough that compaction and export hand the copy on in several pieces.
  std::vector<QuizRecord> rs{header()};
  for (int n = 1; n <= 40000; ++n) {
    QuizRecord r = stamped(card(10 * (1 + n / 400) + 1, n + 1), n);
    r.subject.assign("subject of card " + std::to_string(n) + std::string(100, '.'));
    rs.push_back(r);
  }
  rs.push_back(end_marker(40001));
  const std::string data = file_bytes(rs);
  testing_support::write_file("QA.QAF", data);
  testing_support::write_file("QA.CSV", "old\r\n");
  for (const auto& [op, nth] : std::vector<std::pair<os::FileOp, int>>{{os::FileOp::Write, 1},
                                                                          {os::FileOp::Write, 3},
                                                                          {os::FileOp::Sync, 1},
                                                                          {os::FileOp::Rename, 1}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
    for (const bool exporting : {false, true}) {
      os::FaultFileLayer faults(disk);
      host::ScriptedHost fault_host;
      store::DataFile faulty(faults, fault_host);
      faulty.quiz_open();
      ASSERT_TRUE(faulty.mapped());
      faults.fail(op, nth, os::kDiskFull, true);
      try {
        if (exporting) {
          faulty.f_close();
          csv::export_file(faulty, dir.file("QA.QAF"), dir.file("QA.CSV"));
        } else {
          store::del_record(faulty);
        }
        ADD_FAILURE() << "the failure did not end the command";
      } catch (const os::IoError& e) {
        EXPECT_EQ(e.code(), os::kDiskFull);
      }
      EXPECT_EQ(testing_support::read_file("QA.QAF"), data);
      EXPECT_EQ(testing_support::read_file("QA.CSV"), "old\r\n");
      EXPECT_TRUE(testing_support::temporaries().empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mapped, MapTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FilePages" : "CopyInMemory";
                         });

TEST(SplitWork, EveryItemOnceInConsecutiveParts) {
  for (const auto& [n, min_part] :
       std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 1}, {7, 100}, {1000, 1}, {100003, 4096}}) {
    std::vector<int> seen(n, 0);
    std::mutex m;
    std::set<std::pair<std::size_t, std::size_t>> parts;
    store::split_work(n, min_part, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) ++seen[i];
      std::lock_guard<std::mutex> lock(m);
      parts.emplace(begin, end);
    });
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1) << n << " item " << i;
    ASSERT_LE(parts.size(), store::work_threads());
    std::size_t at = 0;
    for (const auto& [begin, end] : parts) {
      EXPECT_EQ(begin, at);
      EXPECT_TRUE(end > begin) << n;
      if (parts.size() > 1) {
        EXPECT_GE(end - begin, min_part) << n;
      }
      at = end;
    }
    EXPECT_EQ(at, n);
  }
}

}  // namespace

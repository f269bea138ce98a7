// Records read through the fault layer, which maps the file as the program does: every
// read must give what was last written, in file order, by jumps along a chain, after the
// file has grown, and after a read whose check failed.
#include <gtest/gtest.h>

#include <cstdint>

#include "record_files.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "text/sjis.h"

namespace {

using namespace store_test;
using store::QuizRecord;

// A small fixed-seed generator, so that a failure can be replayed.
class Steps {
 public:
  explicit Steps(std::uint32_t seed) : s_(seed) {}
  std::int32_t below(std::int32_t n) {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((s_ >> 8) % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t s_;
};

class CacheTest : public StoreTest {
 protected:
  void SetUp() override {
    std::vector<QuizRecord> rs{header()};
    for (int n = 1; n < 700; ++n) rs.push_back(stamped(card(11, n + 1), n));
    rs.push_back(end_marker(700));
    model = rs;
    testing_support::write_file("QA.QAF", file_bytes(rs));
    faulty.quiz_open();
    ASSERT_TRUE(faulty.data_file_open);
  }

  static QuizRecord stamped(QuizRecord r, int stamp) {
    r.note.assign(text::right_aligned(stamp, 10));
    return r;
  }

  // Reads record n and compares it with what was last written there.
  void expect_read(std::int32_t n) {
    faulty.read_record(n);
    ASSERT_EQ(faulty.record_buffer.encoded(), model[static_cast<std::size_t>(n)].encoded()) << "record " << n;
  }

  void write(std::int32_t n, int stamp) {
    QuizRecord r = stamped(card(21, n + 1), stamp);
    faulty.record_buffer = r;
    faulty.write_record(n);
    if (n == static_cast<std::int32_t>(model.size())) {
      model.push_back(r);
    } else {
      model[static_cast<std::size_t>(n)] = r;
    }
  }

  std::int32_t size() const { return static_cast<std::int32_t>(model.size()); }

  os::FaultFileLayer faults{os::posix_file_layer()};
  store::DataFile faulty{faults, host};
  std::vector<QuizRecord> model;
};

TEST_F(CacheTest, ReadsGiveTheLastWriteWhateverTheOrder) {
  Steps steps(20241220);
  int stamp = 1000;
  for (int i = 0; i < 4000; ++i) {
    switch (steps.below(8)) {
      case 0:
      case 1:  // a jump
        expect_read(steps.below(size()));
        break;
      case 2: {  // a run in file order, often over a block edge
        const std::int32_t from = steps.below(size());
        const std::int32_t stop = std::min(size(), from + 1 + steps.below(300));
        for (std::int32_t n = from; n < stop; ++n) expect_read(n);
        break;
      }
      case 3:
        write(steps.below(size()), ++stamp);
        break;
      case 4:  // the file grows by one record, as a new card does
        write(size(), ++stamp);
        break;
      case 5:  // a write, then the same record and its neighbour read back
      {
        const std::int32_t n = steps.below(size());
        write(n, ++stamp);
        expect_read(n);
        if (n + 1 < size()) expect_read(n + 1);
        break;
      }
      case 6:  // a read that fails once and is retried
        faults.fail(os::FileOp::Read, 1, 1000 + 5);
        host.retries.push_back(true);
        expect_read(steps.below(size()));
        faults.clear();
        host.retries.clear();
        break;
      case 7:
        if (steps.below(20) == 0) {  // closed and opened again now and then
          faulty.f_close();
          faulty.quiz_open();
        } else {
          expect_read(size() - 1);
        }
        break;
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(faulty.file_records(), size());
  for (std::int32_t n = 0; n < size(); ++n) expect_read(n);
  faulty.f_close();
  EXPECT_EQ(testing_support::read_file("QA.QAF"), file_bytes(model));
}

TEST_F(CacheTest, ReadPastTheEndStaysAnErrorAfterTheFileGrew) {
  ASSERT_EQ(size(), 701);
  expect_read(700);  // the end marker, the last record
  try {
    faulty.read_record(701);
    FAIL() << "read past the end";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kReadPastEnd);
  }
  write(701, 1);  // right behind the last record read
  expect_read(701);
  write(702, 2);
  expect_read(702);
  expect_read(1);
  EXPECT_EQ(faulty.file_records(), 703);
}

TEST_F(CacheTest, FailedReadLeavesNothingHalfRead) {
  for (std::int32_t n : {0, 255, 256, 300, 600, 700}) {
    // Freshly opened: the first read's check fails.
    faulty.f_close();
    faulty.quiz_open();
    faults.fail(os::FileOp::Read, 1, 1000 + 5);  // given up: the command ends
    EXPECT_THROW(faulty.read_record(n), os::IoError) << n;
    expect_read(n);
    if (n > 0) expect_read(n - 1);
    if (n + 1 < size()) expect_read(n + 1);
    // A failure while other records are at hand: whatever is read afterwards is right.
    faults.fail(os::FileOp::Read, 1, 1000 + 5);
    try {
      faulty.read_record(size() - 1 - n);
    } catch (const os::IoError&) {
    }
    faults.clear();
    for (std::int32_t m = 0; m < size(); m += 37) expect_read(m);
    expect_read(size() - 1 - n);
  }
}

}  // namespace

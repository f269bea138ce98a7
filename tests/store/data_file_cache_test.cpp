// Records read through the fault layer, which maps the file as the program does: a read
// past the end stays an error as the file grows behind it, and a read whose check failed
// leaves nothing half read. (Reads against writes at random: data_file_map_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>

#include "record_files.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "text/sjis.h"

namespace {

using namespace store_test;
using store::QuizRecord;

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

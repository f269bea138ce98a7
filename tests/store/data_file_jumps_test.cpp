// A file whose cards were added over time lies in one order on disk and in another along
// the chain. Walking such a chain must not check its reads once per jump, and whatever the
// data file keeps of it must follow every write and the file's growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>

#include "record_files.h"
#include "store/fault_file_layer.h"
#include "support/seeded_random.h"
#include "text/sjis.h"

namespace {

using namespace store_test;
using store::QuizRecord;

constexpr int kCards = 5000;

class JumpsTest : public StoreTest {
 protected:
  // Header, then kCards cards of class 1 placed at shuffled record numbers and chained
  // in stamp order, then the end marker, physically last.
  void SetUp() override {
    std::vector<std::int32_t> place(kCards);
    std::iota(place.begin(), place.end(), 1);
    testing_support::SeededRandom shuffled(7);
    std::shuffle(place.begin(), place.end(), shuffled);
    model.assign(kCards + 2, QuizRecord{});
    model[0] = header(place[0]);
    for (int i = 0; i < kCards; ++i) {
      const std::int32_t next = i + 1 < kCards ? place[static_cast<std::size_t>(i + 1)] : kCards + 1;
      model[static_cast<std::size_t>(place[static_cast<std::size_t>(i)])] = stamped(card(11, next), i);
    }
    model[kCards + 1] = end_marker(kCards + 1);
    chain_order = place;
    testing_support::write_file("QA.QAF", file_bytes(model));
    data.quiz_open();
    ASSERT_TRUE(data.data_file_open);
  }

  static QuizRecord stamped(QuizRecord r, int stamp) {
    r.note.assign(text::right_aligned(stamp, 10));
    return r;
  }

  void expect_read(std::int32_t n) {
    data.read_record(n);
    ASSERT_EQ(data.record_buffer.encoded(), model[static_cast<std::size_t>(n)].encoded()) << "record " << n;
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

  store::FaultFileLayer counting{store::posix_file_layer()};
  store::DataFile data{counting, host};
  std::vector<QuizRecord> model;
  std::vector<std::int32_t> chain_order;
};

TEST_F(JumpsTest, ShuffledChainIsWalkedWithFewReads) {
  const int before = counting.calls(store::FileOp::Read);
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, kCards);
  EXPECT_EQ(index.last_chain_record, chain_order.back());
  // A second walk, as a listing makes after start-up, finds what the first one read.
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  const int reads = counting.calls(store::FileOp::Read) - before;
  EXPECT_LT(reads, (kCards + 2) / 10) << "the reads were checked about once per jump";
}

TEST_F(JumpsTest, KeptCopiesFollowWritesAndGrowth) {
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  testing_support::SeededRandom pick(11);
  // Changes scattered over blocks read by jumps and the block read in file order.
  for (int k = 0; k < 300; ++k) {
    const auto n = static_cast<std::int32_t>(1 + pick() % kCards);
    write(n, stamped(card(21, n + 1), 100000 + k));
  }
  // The file grows well past the size it had when it was opened, as new cards do: one
  // record at a time at the end, each read back by a jump from the front.
  for (int k = 0; k < 2500; ++k) {
    const auto n = static_cast<std::int32_t>(model.size());
    write(n, stamped(card(31, n + 1), 200000 + k));
    expect_read(static_cast<std::int32_t>(pick() % 50));
    expect_read(n);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(data.file_records(), static_cast<std::int32_t>(model.size()));
  for (const std::int32_t n : chain_order) {
    expect_read(n);
    if (HasFatalFailure()) return;
  }
  for (std::int32_t n = 0; n < static_cast<std::int32_t>(model.size()); ++n) {
    expect_read(n);
    if (HasFatalFailure()) return;
  }
  // What the file holds on disk is what was written.
  data.f_close();
  data.quiz_open();
  for (std::int32_t n = static_cast<std::int32_t>(model.size()) - 1; n >= 0; n -= 97) expect_read(n);
}

}  // namespace

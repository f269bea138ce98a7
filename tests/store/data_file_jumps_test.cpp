// A file whose cards were added over time lies in one order on disk and in another along
// the chain. Walking such a chain must not check its reads once per jump. (That what the
// data file keeps of it follows every write: data_file_map_test.cpp's sessions.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>

#include "record_files.h"
#include "support/fault_file_layer.h"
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
    std::shuffle(place.begin(), place.end(), std::mt19937(7));
    model = chained_at(place);
    chain_order = place;
    testing_support::write_file("QA.QAF", file_bytes(model));
    data.quiz_open();
    ASSERT_TRUE(data.data_file_open);
  }

  os::FaultFileLayer counting{os::posix_file_layer()};
  store::DataFile data{counting, host};
  std::vector<QuizRecord> model;
  std::vector<std::int32_t> chain_order;
};

TEST_F(JumpsTest, ShuffledChainIsWalkedWithFewReads) {
  const int before = counting.calls(os::FileOp::Read);
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  EXPECT_EQ(index.record_count, kCards);
  EXPECT_EQ(index.last_chain_record, chain_order.back());
  // A second walk, as a listing makes after start-up, finds what the first one read.
  ASSERT_EQ(store::file_read_all(data, index), store::WalkResult::Loaded);
  const int reads = counting.calls(os::FileOp::Read) - before;
  EXPECT_LT(reads, (kCards + 2) / 10) << "the reads were checked about once per jump";
}

}  // namespace

// The index against the walk: the same rows, in the same order, the same record left in
// the buffer, on random files, after edits and after changes made behind its back.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "index/index_fixture.h"
#include "store/chain_index.h"
#include "support/seeded_random.h"
#include "text/cp932.h"

namespace index_test {
namespace {

using Oracle = IndexFiles;

TEST_F(Oracle, RandomSearchesOnRandomFilesListWhatTheWalkLists) {
  int served = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    testing_support::SeededRandom rng(seed);
    write_random_file(rng, 50 + static_cast<int>(rng() % 400));
    start_and_make();
    std::unique_ptr<app::Program> p = start();
    for (int i = 0; i < 150; ++i) served += same_as_walk(*p, random_search(rng));
  }
  // Most searches are the index's to serve; those it cannot go to the walk.
  EXPECT_GT(served, 400);
}

TEST_F(Oracle, TheGridsWorthEndsTheListingAtTheSameCard) {
  testing_support::SeededRandom rng(7);
  words = {text::sj("apple"), text::sj("pear")};  // every card matches one or the other
  write_random_file(rng, 30000);
  start_and_make();
  std::unique_ptr<app::Program> p = start();
  Search s;
  s.texts.k1 = "apple";
  EXPECT_TRUE(same_as_walk(*p, s));
  EXPECT_EQ(list(*p, s, p->search_index.get()).size(), static_cast<std::size_t>(search::kMaxRows));
}

TEST_F(Oracle, StartUpFromTheIndexFindsWhatTheWalkFinds) {
  testing_support::SeededRandom rng(3);
  write_random_file(rng, 300);
  start_and_make();
  store::ChainIndex chain;
  store::QuizRecord buffer;
  {
    app::Program plain(store::posix_file_layer(), host);
    plain.open_data_file_at_start();
    chain = plain.index;
    buffer = plain.file.record_buffer;
  }
  std::unique_ptr<app::Program> walked = start();  // the index holds: read, not walked
  EXPECT_EQ(walked->index.class_first, chain.class_first);
  EXPECT_EQ(walked->index.class_last, chain.class_last);
  EXPECT_EQ(walked->index.record_count, chain.record_count);
  EXPECT_EQ(walked->index.last_chain_record, chain.last_chain_record);
  EXPECT_EQ(walked->file.record_buffer.encoded(), buffer.encoded());
  EXPECT_FALSE(walked->file.chain_order());  // the chain was not walked
}

TEST_F(Oracle, EditsInBetweenAreNeverListedFromAnOldIndex) {
  testing_support::SeededRandom rng(12);
  write_random_file(rng, 300);
  const auto records = static_cast<std::int32_t>(testing_support::read_file("QA.QAF").size() / store::kRecordSize);
  start_and_make();
  for (int round = 0; round < 8; ++round) {
    change_a_card(rng, 1 + static_cast<std::int32_t>(rng() % static_cast<unsigned>(records - 1)));
    std::unique_ptr<app::Program> p = start();
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(same_as_walk(*p, random_search(rng)));  // no index holds
    ASSERT_TRUE(p->search_index->build_now(p->file, p->index));  // made anew from this walk
    for (int i = 0; i < 40; ++i) same_as_walk(*p, random_search(rng));
  }
}

TEST_F(Oracle, AChangeBehindItsBackWithTheSizeAndTimeRestoredIsSeen) {
  testing_support::SeededRandom rng(5);
  write_random_file(rng, 200);
  start_and_make();
  struct stat before;
  ASSERT_EQ(stat("QA.QAF", &before), 0);
  change_a_card(rng, 3);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "QA.QAF", times, 0), 0);
  std::unique_ptr<app::Program> p = start();
  EXPECT_TRUE(p->file.chain_order());  // walked: the change time differs
  for (int i = 0; i < 60; ++i) EXPECT_FALSE(same_as_walk(*p, random_search(rng)));
}

TEST_F(Oracle, AnIndexMadeTooSoonAfterAWriteIsNeitherMadeNorBelieved) {
  testing_support::SeededRandom rng(9);
  write_random_file(rng, 100);
  // Made by a clock that shows the file's own time: a write in the same tick could hide.
  std::unique_ptr<app::Program> soon = start(0);
  EXPECT_FALSE(soon->search_index->build_now(soon->file, soon->index));
  EXPECT_FALSE(testing_support::file_exists(cache));
}

}  // namespace
}  // namespace index_test

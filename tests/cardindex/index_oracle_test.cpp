// The index against the walk: the same rows, in the same order, the same record left in
// the buffer, on random files, after edits and after changes made behind its back.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "cardindex/index_fixture.h"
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
    app::Program plain(os::posix_file_layer(), host);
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

// A file system whose change time is not its own (FAT, FUSE) can hide an edit behind a
// modification time set back: there no index is made, and none made elsewhere believed.
class NoChangeTime : public os::PosixFileLayer {
 public:
  int status(const std::string& path, os::FileStatus& out) override {
    const int rc = os::PosixFileLayer::status(path, out);
    out.change_time_kept = false;
    return rc;
  }
  int status(int handle, os::FileStatus& out) override {
    const int rc = os::PosixFileLayer::status(handle, out);
    out.change_time_kept = false;
    return rc;
  }
};

TEST_F(Oracle, OnAFileSystemWithoutItsOwnChangeTimeNoIndexIsMadeOrBelieved) {
  std::mt19937 rng(10);
  write_random_file(rng, 200);
  NoChangeTime fat;
  std::unique_ptr<app::Program> there = start(10'000'000'000, fat);
  EXPECT_FALSE(there->search_index->build_now(there->file, there->index));
  there.reset();
  start_and_make();
  std::unique_ptr<app::Program> p = start(10'000'000'000, fat);
  EXPECT_TRUE(p->file.chain_order());  // walked
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(same_as_walk(*p, random_search(rng)));
}

// A program writing the data file through a shared mapping changes its times only when it
// dirties a page that had been written out. The maker writes every page out before its
// stamp, so a write after that moves the change time even where the page was dirty before.
TEST_F(Oracle, AWriterThroughASharedMappingCannotHideBehindADirtyPage) {
  std::mt19937 rng(12);
  write_random_file(rng, 300);
  const std::string bytes = testing_support::read_file("QA.QAF");
  std::int32_t card = -1;
  for (std::int32_t r = 150; r < static_cast<std::int32_t>(bytes.size() / store::kRecordSize) && card < 0; ++r) {
    if (static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(r) * store::kRecordSize]) == store::kCard) card = r;
  }
  ASSERT_GE(card, 0);
  const int fd = ::open("QA.QAF", O_RDWR);
  ASSERT_GE(fd, 0);
  auto* map = static_cast<char*>(::mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ::close(fd);
  ASSERT_NE(map, MAP_FAILED);
  char* subject = map + static_cast<std::size_t>(card) * store::kRecordSize + 33;
  std::memcpy(subject, "\x05quark", 6);  // the page is dirty now
  // The file system's clock past the time that write gave the file, so that a later
  // write that moves the change time gives it another (the maker's own clock rule
  // waits for that in use; this maker's clock runs ahead).
  struct stat st {};
  ASSERT_EQ(stat("QA.QAF", &st), 0);
  for (timespec now{}; clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
                       (now.tv_sec < st.st_ctim.tv_sec ||
                        (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec));) {
    sched_yield();
  }
  {
    // The maker's program: the file opened beside its holder, not yet walked.
    app::Program maker(os::posix_file_layer(), host);
    cardindex::SearchIndex made(cache, [] { return cardindex::now_ns() + 10'000'000'000; });
    maker.file.use = store::DataFile::Use::Beside;
    maker.file.quiz_open();
    ASSERT_TRUE(made.make_here(maker.file, maker.index));
  }
  std::memcpy(subject, "\x05zebra", 6);  // the same page again
  ::munmap(map, bytes.size());
  std::unique_ptr<app::Program> p = start();
  Search s;
  s.texts.k1 = "zebra";
  same_as_walk(*p, s);
  const std::vector<search::ListedRow> rows = list(*p, s, p->search_index.get());
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const search::ListedRow& r) { return r.record == card; }));
}

}  // namespace
}  // namespace index_test

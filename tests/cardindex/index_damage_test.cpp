// A damaged, cut, foreign or missing index costs time, never a wrong row.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "cardindex/index_fixture.h"
#include "cardindex/index_fixture.h"
#include "support/seeded_random.h"

namespace index_test {
namespace {

class DamagedIndex : public IndexFiles {
 protected:
  // The one index file of the cache folder.
  std::string index_path() {
    for (const auto& e : std::filesystem::directory_iterator(cache)) {
      if (e.path().extension() == ".idx") return e.path().string();
    }
    return {};
  }
};

TEST_F(DamagedIndex, EveryKindOfDamageListsWhatTheWalkLists) {
  testing_support::SeededRandom rng(21);
  write_random_file(rng, 400);
  start_and_make();
  const std::string path = index_path();
  ASSERT_FALSE(path.empty());
  const std::string good = testing_support::read_file(path);
  for (int round = 0; round < 120; ++round) {
    std::string bad = good;
    const std::size_t at = rng() % bad.size();
    switch (round % 4) {
      case 0: bad[at] = static_cast<char>(bad[at] ^ (1 + rng() % 255)); break;   // a byte changed
      case 1: bad.resize(at); break;                                             // cut short
      case 2: bad.replace(at, std::min<std::size_t>(64, bad.size() - at), 64, '\0'); break;  // zeroed
      case 3: bad += std::string(1 + rng() % 100, 'x'); break;                    // grown
    }
    testing_support::write_file(path, bad);
    std::unique_ptr<app::Program> p = start();
    for (int i = 0; i < 10; ++i) same_as_walk(*p, random_search(rng));
    if (testing_support::file_exists(path)) {
      ASSERT_EQ(unlink(path.c_str()), 0);
    }
  }
}

TEST_F(DamagedIndex, AnIndexOfAnotherFileUnderThisFilesNameIsNotBelieved) {
  testing_support::SeededRandom rng(22);
  write_random_file(rng, 200);
  start_and_make();
  const std::string other = testing_support::read_file(index_path());
  ASSERT_EQ(unlink(index_path().c_str()), 0);
  // Another data file in its place, with the index of the first under its name.
  ASSERT_EQ(rename("QA.QAF", "old.QAF"), 0);
  write_random_file(rng, 200);
  struct stat st;
  ASSERT_EQ(stat("QA.QAF", &st), 0);
  cardindex::SearchIndex names(cache);
  testing_support::write_file(names.path_for(st.st_dev, st.st_ino), other);
  std::unique_ptr<app::Program> p = start();
  EXPECT_TRUE(p->file.chain_order());  // walked
  for (int i = 0; i < 60; ++i) EXPECT_FALSE(same_as_walk(*p, random_search(rng)));
}

TEST_F(DamagedIndex, AMissingIndexIsMadeAgainFromTheNextWalk) {
  testing_support::SeededRandom rng(23);
  write_random_file(rng, 200);
  start_and_make();
  ASSERT_EQ(unlink(index_path().c_str()), 0);
  std::unique_ptr<app::Program> p = start();
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(same_as_walk(*p, random_search(rng)));
  EXPECT_TRUE(p->search_index->build_now(p->file, p->index));
  EXPECT_FALSE(index_path().empty());
}

}  // namespace
}  // namespace index_test

namespace index_test {
namespace {

// The index open in a running program is cut, or rewritten, between its searches: the
// next search walks, and the pages past the cut never end the program.
TEST_F(DamagedIndex, AnIndexCutOrChangedDuringASessionCostsTheWalk) {
  for (const bool cut : {true, false}) {
    std::mt19937 rng(cut ? 25 : 26);
    write_random_file(rng, 3000);
    start_and_make();
    const std::string path = index_path();
    ASSERT_FALSE(path.empty());
    std::unique_ptr<app::Program> p = start();
    Search served;
    for (int i = 0; i < 200 && !same_as_walk(*p, served); ++i) served = random_search(rng);
    const bool was_served = same_as_walk(*p, served);
    ASSERT_TRUE(was_served) << "no search was served by the index";
    if (cut) {
      ASSERT_EQ(truncate(path.c_str(), 4096), 0);
    } else {
      // Zeros over the whole file in place, its size kept: the mapping sees them at once.
      const std::string zeros(testing_support::read_file(path).size(), '\0');
      const int fd = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(pwrite(fd, zeros.data(), zeros.size(), 0), static_cast<ssize_t>(zeros.size()));
      ::close(fd);
    }
    EXPECT_FALSE(same_as_walk(*p, served));
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(same_as_walk(*p, random_search(rng)));
    p.reset();
    if (testing_support::file_exists(path)) {
      ASSERT_EQ(unlink(path.c_str()), 0);
    }
  }
}

TEST_F(DamagedIndex, IndexesOfReplacedFilesGoWhenTheNextIsMade) {
  testing_support::SeededRandom rng(24);
  write_random_file(rng, 100);
  start_and_make();
  const std::string old_index = index_path();
  testing_support::write_file(cache + "/0-0.idx", "not an index");
  // Compaction, import and a new file put a new file under the name, as here.
  ASSERT_EQ(rename("QA.QAF", "kept.QAF"), 0);
  write_random_file(rng, 100);
  start_and_make();
  EXPECT_FALSE(testing_support::file_exists(old_index));
  EXPECT_FALSE(testing_support::file_exists(cache + "/0-0.idx"));
  EXPECT_FALSE(index_path().empty());  // the new file's
}

}  // namespace
}  // namespace index_test

// The cases a crash study of the in-place edits found, each as a fixture on the real tool.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "faults/fault_support.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

namespace fsys = std::filesystem;
using faults_test::mogura;
using testing_support::read_file;
using testing_support::write_file;

class TransactionFixtures : public testing_support::InWorkDir {};

// A card the chain no longer reaches is left out by compaction, which says so and where
// it still is.
TEST_F(TransactionFixtures, CompactionTellsOfTheCardsTheChainNoLongerReaches) {
  std::string bytes = faults_test::data_file_bytes(faults_test::sample_cards(2, 3));
  // Record 2 links past record 3.
  const std::int32_t past = 4;
  std::memcpy(bytes.data() + 2 * store::kRecordSize + 8, &past, 4);
  write_file("QA.QAF", bytes);
  const std::multiset<std::string> chained = faults_test::chain_cards(bytes);
  const faults_test::Run run = mogura("compact");
  EXPECT_NE(run.err.find(text::to_utf8(text::sj("1枚のカードはチェーンから外れていた"))), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(text::to_utf8(text::sj("バックアップに残っています"))), std::string::npos) << run.err;
  EXPECT_EQ(faults_test::chain_cards(read_file("QA.QAF")), chained);
}

// A backup left sharing the data file's inode (a kill between its link and the rename
// that was to follow) is not changed by the next edit.
TEST_F(TransactionFixtures, AFileLinkedToTheDataFileKeepsItsBytesThroughAnEdit) {
  ASSERT_EQ(mogura("new").code, 0);
  const std::string before = read_file("QA.QAF");
  fsys::create_hard_link("QA.QAF", "linked-backup.QAF");
  ASSERT_EQ(mogura("add --class 1 --subject x").code, 0);
  EXPECT_EQ(read_file("linked-backup.QAF"), before);
  EXPECT_NE(read_file("QA.QAF"), before);
  EXPECT_EQ(mogura("check").code, 0);
}

// On a disk with room for the journal and the new record but not for QA.CTL's temporary,
// class add leaves both files as they were (the disk is a small tmpfs, for the superuser).
TEST_F(TransactionFixtures, AFullDiskLeavesQaQafAndQaCtlInStep) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs the superuser";
  fsys::create_directories("disk");
  const std::string disk = fsys::absolute("disk").string();
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "no tmpfs could be mounted here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string folder = disk + "/f";
  fsys::create_directories(folder);
  const std::string here = fsys::current_path().string();
  ASSERT_EQ(chdir(folder.c_str()), 0);
  ASSERT_EQ(mogura("new").code, 0);
  ASSERT_EQ(mogura("count").code, 0);
  const std::string old_qaf = read_file("QA.QAF"), old_ctl = read_file("QA.CTL");
  ASSERT_EQ(mogura("class add").code, 0);
  const std::string new_qaf = read_file("QA.QAF"), new_ctl = read_file("QA.CTL");
  int in_step = 0;
  // From no room at all to room for everything, a page at a time.
  for (int free_pages = 0; free_pages <= 12; ++free_pages) {
    write_file("QA.QAF", old_qaf);
    write_file("QA.CTL", old_ctl);
    fsys::remove(disk + "/filler");
    const std::uintmax_t room = fsys::space(disk).available;
    const std::uintmax_t keep = static_cast<std::uintmax_t>(free_pages) * 4096;
    if (room > keep) write_file(disk + "/filler", std::string(room - keep, 'f'));
    mogura("class add");
    fsys::remove(disk + "/filler");
    ASSERT_EQ(mogura("count").code, 0);  // the next opener, with room again
    const std::string qaf = read_file("QA.QAF"), ctl = read_file("QA.CTL");
    const bool old_state = qaf == old_qaf && ctl == old_ctl, new_state = qaf == new_qaf && ctl == new_ctl;
    EXPECT_TRUE(old_state || new_state) << free_pages << " pages free: QA.QAF "
                                        << (qaf == old_qaf ? "old" : qaf == new_qaf ? "new" : "other") << ", QA.CTL "
                                        << (ctl == old_ctl ? "old" : ctl == new_ctl ? "new" : "other");
    if (old_state || new_state) ++in_step;
    EXPECT_TRUE(testing_support::temporaries().empty());
  }
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(in_step, 13);
}

}  // namespace

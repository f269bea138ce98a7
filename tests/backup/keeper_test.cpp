// The keeper on a fake clock: warnings, a rename that did not happen, the editing timer
// and the end of a session.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backup/backup_place.h"
#include "backup/keeper.h"
#include "support/fault_file_layer.h"
#include "support/work_dir.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

// Keepers made here read `now` and append to `warnings` through the fixture, so a test moves time
// on by changing `now` after the keeper is made, and sees each warning in order. The card count
// they are given is a constant 7.
class Keeper : public testing_support::InWorkDir {
 protected:
  backup::Keeper make(std::optional<std::string> root) {
    return backup::Keeper(
        os::posix_file_layer(), std::move(root), [this] { return now; }, [this](const std::string& t) { warnings.push_back(t); },
        [] { return 7; });
  }
  // Reads the folder under root() through the real file layer, so a keeper working over a faulty
  // layer is judged by what is really on disk.
  std::vector<backup::Backup> listed() {
    return backup::list_backups(os::posix_file_layer(),
                                *backup::backup_folder_of(os::posix_file_layer(), root(), dir.path()));
  }
  std::string root() const { return dir.data_home() + "/backups"; }
  std::string data() const { return dir.file("QA.QAF"); }

  backup::Clock::time_point now = backup::Clock::time_point(std::chrono::seconds(1797770000));
  std::vector<std::string> warnings;
};

TEST_F(Keeper, AFailureWarnsOnceAndNeverThrows) {
  write_file("QA.QAF", "cards");
  write_file("in-the-way", "");
  // "in-the-way" is a plain file, so no folder can be made below it and every backup of this
  // keeper fails.
  backup::Keeper k = make(dir.file("in-the-way") + "/backups");
  k.keep(data(), "compact", os::Keeping::Wanted);
  k.keep(data(), "delete", os::Keeping::Wanted);
  // Two failed keeps, one warning: after the first, the same keeper stays silent about backups
  // that are merely Wanted.
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_FALSE(k.last_made());
  // Without any place for backups, too.
  backup::Keeper nowhere = make(std::nullopt);
  // A new keeper has not warned yet, so its first failure brings the total to 2.
  nowhere.keep(data(), "new", os::Keeping::Wanted);
  EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(Keeper, AStateThatMustBeKeptAndCannotBeIsToldEachTime) {
  write_file("QA.QAF", "cards");
  write_file("in-the-way", "");
  backup::Keeper k = make(dir.file("in-the-way") + "/backups");
  // This failure uses up the one warning for Wanted backups; the Required ones below must warn all
  // the same, which makes 1 + 2 = 3.
  EXPECT_FALSE(k.keep(data(), "compact", os::Keeping::Wanted));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(k.keep(data(), "restore", os::Keeping::Required));
  }
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0], warnings[1]);  // the one goes on, the others call the change off
  EXPECT_EQ(warnings[1], warnings[2]);
  std::remove("QA.QAF");
  // The place for backups is still unusable, but without a data file there is no state to lose, so
  // the caller may go on.
  EXPECT_TRUE(k.keep(data(), "restore", os::Keeping::Required));  // nothing to keep
}

TEST_F(Keeper, NothingIsKeptWithoutADataFile) {
  // A control file alone does not count as a state to keep: no backup is made, and that is no
  // failure to warn about.
  write_file("QA.CTL", "1.\r\n");
  backup::Keeper k = make(root());
  k.keep(data(), "import", os::Keeping::Wanted);
  EXPECT_FALSE(k.last_made());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(Keeper, ARenameThatDidNotHappenTakesItsLinkedBackupAway) {
  write_file("QA.QAF", "cards");
  backup::Keeper k = make(root());
  // The backup is a hard link to the data file, which holds the old state only if a rename then
  // puts a new file under the name. Without that rename both names still mean one file, and a
  // later write in place would change the backup too; so not_replaced() removes it.
  k.keep(data(), "compact", os::Keeping::Wanted);
  ASSERT_TRUE(k.last_made());
  const std::string made = k.last_made()->path;
  EXPECT_EQ(read_file(made + "/QA.QAF"), "cards");
  // The time is the fake clock's, 7 comes from the card count callback, and 5 is the length of
  // "cards".
  EXPECT_EQ(read_file(made + "/info"),
            "sequence 1\ntime 1797770000\ncards 7\nreason compact\nkind full\nfile QA.QAF 5 " +
                backup::sum_text(backup::checksum("cards")) + "\n");
  k.not_replaced();
  EXPECT_FALSE(testing_support::file_exists(made));
  EXPECT_TRUE(listed().empty());
}

TEST_F(Keeper, TheEditingTimerAndTheEndOfASessionKeepOnlyAChangedState) {
  write_file("QA.QAF", "first");
  backup::Keeper k = make(root());
  // The state at the session's start is what the first tick compares with. In minutes from here:
  // 31 unchanged, 41 too soon after that look, 62 kept as "editing", 63 kept as "session".
  k.session_started(data());
  k.editing_tick(data());
  now += std::chrono::minutes(31);
  k.editing_tick(data());  // nothing changed
  EXPECT_TRUE(listed().empty());

  write_file("QA.QAF", "second, longer");
  now += std::chrono::minutes(10);
  k.editing_tick(data());  // changed, but the last look was 10 minutes ago
  EXPECT_TRUE(listed().empty());
  now += std::chrono::minutes(21);
  // 31 minutes after the last look, which found nothing changed; the early tick at 10 minutes did
  // not restart the wait.
  k.editing_tick(data());
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0].reason, "editing");

  // This call compares with the backup just made, not with the start of the session. It does not
  // wait for the timer either: below, one minute is enough.
  k.keep_if_changed(data(), "session");  // nothing since
  EXPECT_EQ(listed().size(), 1u);
  write_file("QA_fld1.CTL", "a label\r\n");  // a definition file counts too
  now += std::chrono::minutes(1);
  k.keep_if_changed(data(), "session");
  ASSERT_EQ(listed().size(), 2u);
  EXPECT_EQ(listed()[0].reason, "session");
  EXPECT_EQ(read_file(listed()[0].path + "/QA_fld1.CTL"), "a label\r\n");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(Keeper, BackupsAreNumberedInTheOrderTheyWereMadeWhateverTheClockSays) {
  backup::Keeper k = make(root());
  // Steps added to `now` one after another: the second and third backups are both dated four years
  // before the first.
  const std::vector<std::chrono::seconds> clock{std::chrono::seconds(0), std::chrono::hours(-24 * 365 * 4),
                                                std::chrono::seconds(0)};
  for (std::size_t i = 0; i < clock.size(); ++i) {
    // Replaced by a rename, as the data file is once its state is kept.
    write_file("QA.QAF.new", "state " + std::to_string(i));
    // The earlier backup is linked to the old file. Writing into QA.QAF itself would change that
    // backup's contents; the rename leaves them alone.
    std::rename("QA.QAF.new", "QA.QAF");
    now += clock[i];
    ASSERT_TRUE(k.keep(data(), "compact", os::Keeping::Wanted));
  }
  const std::vector<backup::Backup> all = listed();
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Newest first by number: i = 0 is sequence 3 with "state 2", i = 2 is sequence 1 with "state
    // 0".
    EXPECT_EQ(all[i].sequence, static_cast<std::int64_t>(3 - i));
    EXPECT_EQ(read_file(all[i].path + "/QA.QAF"), "state " + std::to_string(2 - i));
  }
}

TEST_F(Keeper, ANumberTakenForAStateNotKeptOrTakenAwayIsGivenBack) {
  write_file("QA.QAF", std::string(1000, 'c'));
  backup::Keeper k = make(root());
  const os::BeforeImages images{1000, {{0, "ccccc"}}, {}};
  // Takes number 1. A backup of changes is undone over the folder as it is, so a higher number
  // left without a backup would make it look unrestorable; that is why the numbers taken below
  // must be given back.
  ASSERT_TRUE(k.keep_before_images(data(), images, "add", os::Keeping::Wanted));
  // A compaction whose rename did not happen: the folder is as the change in place left it,
  // which is still undone over it.
  ASSERT_TRUE(k.keep(data(), "compact", os::Keeping::Wanted));
  k.not_replaced();
  const std::string folder = *backup::backup_folder_of(os::posix_file_layer(), root(), dir.path());
  EXPECT_EQ(backup::last_sequence(os::posix_file_layer(), folder), 1);
  // A restore called off because its state could not be kept changes nothing either.
  os::FaultFileLayer faulty(os::posix_file_layer());
  backup::Keeper failing(
      faulty, root(), [this] { return now; }, [this](const std::string& t) { warnings.push_back(t); },
      [] { return 7; });
  // A full disk is an error the keeper gives up on, unlike kCannotShare, after which it copies the
  // file.
  faulty.fail(os::FileOp::Link, 1, os::kDiskFull);
  EXPECT_FALSE(failing.keep(data(), "restore", os::Keeping::Required));
  EXPECT_EQ(backup::last_sequence(os::posix_file_layer(), folder), 1);
  const std::vector<backup::Backup> all = listed();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, backup::Kind::Changes);
  // Nothing half made is left.
  EXPECT_EQ(backup::folder_names(os::posix_file_layer(), folder).size(), 3u);  // 0000000001, folder, sequence
}

TEST_F(Keeper, TheFaultLayerReachesEveryFileCallOfABackup) {
  write_file("QA.QAF", "cards");
  write_file("QA.CTL", "1.\r\n");
  for (const os::FileOp op : {os::FileOp::Folder, os::FileOp::Link, os::FileOp::Open, os::FileOp::Write,
                              os::FileOp::Sync, os::FileOp::Rename, os::FileOp::Read}) {
    os::FaultFileLayer faulty(os::posix_file_layer());
    // Cleared for each operation, so that the count of 1 below belongs to this round's keeper.
    warnings.clear();
    backup::Keeper k(
        faulty, root(), [this] { return now; }, [this](const std::string& t) { warnings.push_back(t); },
        [] { return 7; });
    faulty.fail(op, 1, os::kDiskFull, true);
    EXPECT_FALSE(k.keep(data(), "compact", os::Keeping::Wanted)) << static_cast<int>(op);
    // Shows that the backup really made this kind of call through the layer, and did not fail for
    // another reason.
    EXPECT_GE(faulty.failures(), 1) << static_cast<int>(op);
    ASSERT_EQ(warnings.size(), 1u) << static_cast<int>(op);
    EXPECT_NE(warnings[0].find(os::standard_error_text(os::kDiskFull)), std::string::npos);
    EXPECT_TRUE(listed().empty()) << static_cast<int>(op);
  }
  // Where the file system cannot link, the data file is copied.
  os::FaultFileLayer no_links(os::posix_file_layer());
  backup::Keeper k(no_links, root(), [this] { return now; }, [](const std::string&) {}, [] { return 7; });
  no_links.fail(os::FileOp::Link, 1, os::kCannotShare);
  ASSERT_TRUE(k.keep(data(), "compact", os::Keeping::Wanted));
  EXPECT_GE(no_links.calls(os::FileOp::Link), 2);  // the link, then a clone before the copy
  struct stat kept {}, live {};
  ASSERT_EQ(stat((k.last_made()->path + "/QA.QAF").c_str(), &kept), 0);
  ASSERT_EQ(stat(data().c_str(), &live), 0);
  // A hard link would share the inode of the live file; different numbers show that the backup is
  // a file of its own.
  EXPECT_NE(kept.st_ino, live.st_ino);
  EXPECT_EQ(read_file(k.last_made()->path + "/QA.QAF"), "cards");
}

}  // namespace

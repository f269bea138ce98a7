// Backups through the real mogura: what each whole-file replacement keeps, restoring it
// byte for byte, separate folders, and a backup folder that cannot take the backup.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;
using testing_support::ToolRun;

ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

constexpr std::array<const char*, 6> kFolderFiles{"QA.QAF",      "QA.CTL",      "QA_fld1.CTL",
                                                  "QA_fld2.CTL", "QA_fld3.CTL", "QA_fld4.CTL"};

// The six files a backup holds, as they are in `folder`.
std::array<std::string, 6> folder_files(const std::string& folder = ".") {
  std::array<std::string, 6> files;
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = read_file(folder + "/" + kFolderFiles[i]);
  return files;
}

// n cards, two a class, in class order.
std::string cards_csv(int n) {
  std::string csv;
  for (int i = 1; i <= n; ++i) {
    csv += "2, " + std::to_string((i + 1) / 2) + ",1,n" + std::to_string(i) + ",t,subject " + std::to_string(i) +
           ",body of card " + std::to_string(i) + "\r\n";
  }
  return csv;
}

// A folder of `n` cards with class names of its own, one card marked for deletion so that
// a compaction changes the file.
void make_folder(const std::string& folder, int n) {
  std::filesystem::create_directories(folder);
  write_file(folder + "/cards.csv", cards_csv(n));
  ASSERT_EQ(mogura("-C " + folder + " import cards.csv").code, 0);
  write_file(folder + "/QA.CTL", "Alpha\r\nBeta\r\nGamma\r\n");
  std::string data = read_file(folder + "/QA.QAF");
  data[2 * 340] = 4;
  write_file(folder + "/QA.QAF", data);
}

// The backups a listing shows: its lines but the last, which gives their total space.
long listed_count(const std::string& out) {
  const long lines = std::count(out.begin(), out.end(), '\n');
  return out.rfind("total\t", 0) == 0 || out.find("\ntotal\t") != std::string::npos ? lines - 1 : lines;
}

class Backups : public InWorkDir {};

struct Replacement {
  const char* name;
  const char* command;  // what replaces QA.QAF
  const char* reason;   // what `backups` says came after the backup
};

class EveryReplacement : public Backups, public ::testing::WithParamInterface<Replacement> {};

TEST_P(EveryReplacement, KeepsTheStateBeforeAndRestoreBringsItBack) {
  make_folder("w", 6);
  write_file("w/other.csv", cards_csv(2));
  const std::array<std::string, 6> before = folder_files("w");
  const ToolRun run = mogura(std::string("-C w ") + GetParam().command);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::array<std::string, 6> after = folder_files("w");
  ASSERT_NE(after, before);

  const ToolRun listed = mogura("-C w backups");
  EXPECT_EQ(listed.code, 0);
  ASSERT_EQ(listed_count(listed.out), 1) << listed.out;
  EXPECT_EQ(listed.out.substr(0, 2), "1\t");
  // The import wrote six cards; one of them marked deleted is not counted.
  EXPECT_NE(listed.out.find("\t5\t" + std::string(GetParam().reason) + "\tfull\t"), std::string::npos) << listed.out;

  ASSERT_EQ(mogura("-C w restore 1").code, 0);
  EXPECT_EQ(folder_files("w"), before);
  // The restore kept the state it replaced, which is now backup 1.
  const ToolRun again = mogura("-C w backups");
  EXPECT_EQ(listed_count(again.out), 2);
  EXPECT_NE(again.out.find("\trestore\t"), std::string::npos);
  ASSERT_EQ(mogura("-C w restore 1").code, 0);
  EXPECT_EQ(folder_files("w"), after);
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryReplacement,
                         ::testing::Values(Replacement{"compact", "compact", "compact"},
                                           Replacement{"delete", "delete 2 --class 2", "delete"},
                                           Replacement{"class_delete", "class delete 2", "class-delete"},
                                           Replacement{"import", "import other.csv --yes", "import"},
                                           Replacement{"import_utf8", "import --utf8 other.csv --yes", "import"},
                                           Replacement{"new", "new --yes", "new"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Backups, TheFileAReplacementLeavesNamelessIsLinkedNotCopied) {
  for (const char* command : {"compact", "import other.csv --yes", "delete 2 --class 2", "class delete 2"}) {
    std::filesystem::remove_all("w");
    std::filesystem::remove_all(dir.data_home() + "/mogura");
    make_folder("w", 6);
    write_file("w/other.csv", cards_csv(2));
    struct stat old {};
    ASSERT_EQ(stat("w/QA.QAF", &old), 0);
    ASSERT_EQ(mogura(std::string("-C w ") + command).code, 0) << command;
    const ToolRun listed = mogura("-C w backups --json");
    const std::size_t at = listed.out.find("\"path\":\"");
    ASSERT_NE(at, std::string::npos) << listed.out;
    const std::string path = listed.out.substr(at + 8, listed.out.find('"', at + 8) - at - 8);
    struct stat kept {};
    ASSERT_EQ(stat((path + "/QA.QAF").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, old.st_ino) << command;
  }
}

TEST_F(Backups, TwoWorkingFoldersKeepSeparateBackups) {
  // The same last name, so only the whole path tells them apart.
  make_folder("a/cards", 4);
  make_folder("b/cards", 7);
  const std::array<std::string, 6> a = folder_files("a/cards");
  ASSERT_EQ(mogura("-C a/cards compact").code, 0);
  ASSERT_EQ(mogura("-C b/cards compact").code, 0);
  ASSERT_EQ(mogura("-C b/cards new --yes").code, 0);
  const ToolRun in_a = mogura("-C a/cards backups");
  EXPECT_EQ(listed_count(in_a.out), 1) << in_a.out;
  EXPECT_NE(in_a.out.find("\t3\tcompact"), std::string::npos) << in_a.out;
  const ToolRun in_b = mogura("-C b/cards backups");
  EXPECT_EQ(listed_count(in_b.out), 2) << in_b.out;
  ASSERT_EQ(mogura("-C a/cards restore 1").code, 0);
  EXPECT_EQ(folder_files("a/cards"), a);
}

TEST_F(Backups, ListingAndRestoreOfWhatIsNotThere) {
  make_folder("w", 2);
  const ToolRun none = mogura("-C w backups");
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(mogura("-C w backups --json").out, "");
  EXPECT_EQ(mogura("-C w restore 1").code, 1);
  ASSERT_EQ(mogura("-C w compact").code, 0);
  const std::array<std::string, 6> now = folder_files("w");
  for (const char* n : {"0", "2"}) EXPECT_EQ(mogura(std::string("-C w restore ") + n).code, 1) << n;
  EXPECT_EQ(mogura("-C w restore x").code, 64);
  EXPECT_EQ(folder_files("w"), now);
}

TEST_F(Backups, RestoreIsRefusedWhileAnotherProgramHoldsTheFolder) {
  make_folder("w", 3);
  ASSERT_EQ(mogura("-C w compact").code, 0);
  const std::array<std::string, 6> now = folder_files("w");
  // Held as the desktop program holds it: the folder, and the data file it has open.
  for (const char* held_name : {"w", "w/QA.QAF"}) {
    const int held = open(held_name, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const ToolRun refused = mogura("-C w restore 1");
    close(held);
    EXPECT_NE(refused.code, 0) << held_name;
    EXPECT_EQ(folder_files("w"), now) << held_name;
    const std::string listed = mogura("-C w backups").out;
    EXPECT_EQ(listed_count(listed), 1) << held_name << ": " << listed;
  }
}

// Where the backup cannot be made, the command goes on, ends as it would have, and says so
// once on standard error. `tool`: the command that runs mogura, with its environment.
void expect_compaction_goes_on(const std::string& tool) {
  const std::string before = read_file("w/QA.QAF");
  const ToolRun run = testing_support::run_tool(tool, "-C w compact");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(read_file("w/QA.QAF").size(), before.size() - 340);
  EXPECT_NE(run.err.find("バックアップを保存できませんでした"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  EXPECT_EQ(mogura("-C w count").out, "2\n");
}

TEST_F(Backups, ADataFolderInTheWayLeavesTheCommandWorking) {
  make_folder("w", 3);
  write_file("not-a-folder", "");
  expect_compaction_goes_on("env XDG_DATA_HOME=$PWD/not-a-folder " MOGURA_EXE);
}

// The command that runs mogura as a user whom a folder without write permission stops,
// with `env` given before the program: the test's own, or, where the test runs as the
// superuser, who writes anyway, nobody, on a working folder `w` that anyone may write.
// Empty where that cannot be done here.
std::optional<std::string> as_stoppable_user(const testing_support::WorkDir& dir, const std::string& env) {
  if (geteuid() != 0) return "env " + env + " " MOGURA_EXE;
  const std::optional<testing_support::OtherUser> user = testing_support::unprivileged_user(MOGURA_EXE);
  if (!user) return std::nullopt;
  chmod(dir.path().c_str(), 0755);
  chmod("w", 0777);
  for (const char* name : kFolderFiles) chmod((std::string("w/") + name).c_str(), 0666);
  return user->run + " " + env + " " + user->exe;
}

TEST_F(Backups, AnUnwritableBackupFolderLeavesTheCommandWorking) {
  make_folder("w", 3);
  ASSERT_EQ(mkdir("locked", 0500), 0);
  const std::optional<std::string> as = as_stoppable_user(dir, "XDG_DATA_HOME=$PWD/locked");
  if (!as) GTEST_SKIP() << "cannot run as another user";
  expect_compaction_goes_on(*as);
  chmod("locked", 0700);
}

TEST_F(Backups, RestoreIsRefusedWhenThePresentStateCannotBeKept) {
  make_folder("w", 3);
  ASSERT_EQ(mkdir("home", 0700), 0);
  chmod("home", 0777);
  const std::optional<std::string> as = as_stoppable_user(dir, "XDG_DATA_HOME=$PWD/home");
  if (!as) GTEST_SKIP() << "cannot run as another user";
  const std::string tool = *as + " -C w";
  const ToolRun compacted = testing_support::run_tool(tool, "compact");
  ASSERT_EQ(compacted.code, 0);
  ASSERT_EQ(compacted.err, "");
  const std::array<std::string, 6> now = folder_files("w");
  // The folder of w's backups takes no new one.
  const std::filesystem::path kept = std::filesystem::directory_iterator("home/mogura/backups")->path();
  chmod(kept.c_str(), 0500);
  const ToolRun refused = testing_support::run_tool(tool, "restore 1");
  chmod(kept.c_str(), 0700);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err.find("バックアップを保存できませんでした。作業を取りやめます。\n"), 0u) << refused.err;
  EXPECT_NE(refused.err.find("ﾌｧｲﾙへのｱｸｾｽが拒否されました\n"), std::string::npos) << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 2) << refused.err;
  EXPECT_EQ(folder_files("w"), now);
  EXPECT_EQ(testing_support::temporaries("w"), std::vector<std::string>{});
  // Once the state can be kept, the same restore goes through and keeps it.
  ASSERT_EQ(testing_support::run_tool(tool, "restore 1").code, 0);
  EXPECT_NE(folder_files("w"), now);
  const std::string listed = testing_support::run_tool(tool, "backups").out;
  EXPECT_EQ(listed_count(listed), 2) << listed;
}

// Runs the shell commands `script` where they may mount file systems of their own, seen by
// them alone: as the superuser, in a mount namespace of their own, else in a user
// namespace too. False, with nothing run, where that is not possible here.
bool with_own_mounts(const std::string& script) {
  const std::string unshare = geteuid() == 0 ? "unshare --mount" : "unshare --user --map-root-user --mount";
  if (std::system((unshare + " sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=16k tmpfs $d; s=$?; umount $d; "
                   "rmdir $d; exit $s' >/dev/null 2>&1").c_str()) != 0) {
    return false;
  }
  std::system((unshare + " sh -c '" + script + "' 2>stderr.txt").c_str());
  return true;
}

// Backups kept on another file system than the folder's, as with a data folder on another
// disk: each file is a copy of its own (no link can cross file systems), and a restore
// brings the folder back byte for byte.
TEST_F(Backups, OnAnotherFileSystemTheyAreCopiesAndRestoreByteForByte) {
  make_folder("w", 40);
  ASSERT_EQ(mkdir("kept", 0700), 0);
  const std::array<std::string, 6> before = folder_files("w");
  const std::string script = "mount -t tmpfs -o size=4m tmpfs kept || exit; export XDG_DATA_HOME=$PWD/kept; " MOGURA_EXE
                             " -C w compact >/dev/null; echo $? >compact.txt; "
                             "find kept/mogura/backups -type f -name \"QA*\" -exec stat -c \"%d %h %n\" {} + >kept.txt; "
                             "cp -r kept/mogura/backups copied; " MOGURA_EXE
                             " -C w restore 1 >/dev/null; echo $? >restore.txt";
  if (!with_own_mounts(script)) GTEST_SKIP() << "no tmpfs can be mounted here";
  ASSERT_EQ(read_file("compact.txt"), "0\n") << read_file("stderr.txt");
  ASSERT_EQ(read_file("restore.txt"), "0\n") << read_file("stderr.txt");
  EXPECT_EQ(folder_files("w"), before);

  struct stat folder {};
  ASSERT_EQ(stat("w/QA.QAF", &folder), 0);
  std::istringstream kept(read_file("kept.txt"));
  int files = 0;
  for (std::string dev, links, path; kept >> dev >> links >> path; ++files) {
    EXPECT_NE(dev, std::to_string(folder.st_dev)) << path << " is not on the other file system";
    EXPECT_EQ(links, "1") << path << " is linked";
  }
  EXPECT_EQ(files, 6) << read_file("kept.txt");
  // The backup's files are the folder's as it was.
  std::vector<std::filesystem::path> backup;
  for (const auto& e : std::filesystem::recursive_directory_iterator("copied")) {
    if (e.path().filename() == "QA.QAF") backup.push_back(e.path().parent_path());
  }
  ASSERT_EQ(backup.size(), 1u);
  EXPECT_EQ(folder_files(backup[0].string()), before);
}

TEST_F(Backups, AFullDiskLeavesTheCommandWorking) {
  // 150 cards are about 50 kB: a 16 kB file system cannot take their copy, and linking
  // across file systems is not possible.
  make_folder("w", 150);
  ASSERT_EQ(mkdir("small", 0700), 0);
  const std::string before = read_file("w/QA.QAF");
  const std::string script = "mount -t tmpfs -o size=16k tmpfs small && XDG_DATA_HOME=$PWD/small " MOGURA_EXE
                             " -C w compact; echo $? >code.txt; ls small/mogura/backups/*/ >left.txt";
  if (!with_own_mounts(script)) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(read_file("code.txt"), "0\n");
  EXPECT_EQ(read_file("w/QA.QAF").size(), before.size() - 340);
  EXPECT_NE(read_file("stderr.txt").find("ﾃﾞｨｽｸがいっぱいです"), std::string::npos) << read_file("stderr.txt");
  // Nothing half made is left behind: only the note of which folder it serves, and the
  // number the backup would have had.
  EXPECT_EQ(read_file("left.txt"), "folder\nsequence\n");
}

}  // namespace

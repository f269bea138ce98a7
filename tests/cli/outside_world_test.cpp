// The real tool in the world it meets outside our fakes: closed standard descriptors, a
// standard output that cannot be written, links the user made and links planted by
// someone else, files that are not regular files, a data file that is there but unusable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::file_exists;
using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::temporaries;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }
// The same, ended after 20 seconds where it would wait for ever.
testing_support::ToolRun mogura_bounded(const std::string& args) {
  return testing_support::run_tool(std::string("timeout 20 ") + MOGURA_EXE, args);
}

// Runs `mogura ARGS` through the shell, redirections included; answers the exit code.
int shell(const std::string& args) {
  const int status = std::system((std::string("exec ") + MOGURA_EXE + " " + args).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kSound =
    "データファイルは存在しています。件数:    12\n"
    "データファイルの読みとりに成功しました。件数:    12\n"
    "読みとり順位エラー件数:     0\n"
    "不明なデータ件数:     0\n";

bool is_link(const std::string& name) {
  struct stat st {};
  return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class OutsideWorld : public InWorkDir {
 protected:
  void SetUp() override { ASSERT_EQ(mogura("new").code, 0); }
};

// With 1 or 2 closed, the data file would get that number and what the tool prints
// would go over its header.
TEST_F(OutsideWorld, ClosedStandardDescriptorsNeverLetOutputIntoTheDataFile) {
  ASSERT_EQ(mogura("export").code, 0);  // so that a second export is refused with a message
  const std::string before = read_file("QA.QAF");
  for (const char* run : {"list --class 5 >&-", "list --k1 no-such-word 2>&-", "export 2>&-", "preset 1 2>&-",
                          "count <&- >&- 2>&-", "check >&- 2>&-", "compact <&- >&- 2>&-"}) {
    shell(run);
    EXPECT_EQ(read_file("QA.QAF"), before) << run;
  }
  EXPECT_EQ(mogura("check").out, kSound);
}

TEST_F(OutsideWorld, AnUnwritableStandardOutputIsAnIoError) {
  ASSERT_EQ(mogura("export").code, 0);
  for (const char* run : {"count", "check", "classes", "list --k1 ｽﾀｰﾄ", "show 1 --k1 ｽﾀｰﾄ", "import QA.CSV --yes"}) {
    const int code = shell(std::string(run) + " >/dev/full 2>err.txt");
    EXPECT_EQ(code, 2) << run;
    EXPECT_EQ(read_file("err.txt"), "ﾃﾞｨｽｸがいっぱいです\n") << run;
  }
}

// Links at the names the tool once wrote aside, each pointing at a file of someone
// else's: nothing is written through them, and none becomes the data file or QA.CSV.
TEST_F(OutsideWorld, LinksPlantedAtTemporaryNamesRedirectNothing) {
  ASSERT_EQ(mogura("export").code, 0);
  write_file("victim", "not yours\n");
  const std::string victim = dir.file("victim");
  const std::vector<std::string> planted = {"QA.123",          "QA.QAF.tmp",      "QA.CSV.tmp",      "QA.CTL.tmp",
                                            "QA_fld1.CTL.tmp", "QA_fld2.CTL.tmp", "QA_fld3.CTL.tmp", "QA_fld4.CTL.tmp"};
  for (const std::string& name : planted) ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
  unlink("QA_fld2.CTL");  // so that start-up writes a definition file too
  for (const char* run : {"count", "compact", "export --yes", "import QA.CSV --yes", "new --yes"}) {
    EXPECT_EQ(mogura(run).code, 0) << run;
    EXPECT_EQ(read_file("victim"), "not yours\n") << run;
    EXPECT_FALSE(is_link("QA.QAF")) << run;
    EXPECT_FALSE(is_link("QA.CSV")) << run;
  }
  for (const std::string& name : planted) EXPECT_TRUE(is_link(name)) << name;
  EXPECT_EQ(mogura("check").out, kSound);
}

// A link the user made is written through by every command, so that it stays a link;
// one that points at nothing is refused, and nothing is made where it points.
TEST_F(OutsideWorld, LinksTheUserMadeAreWrittenThroughTheSameWayByEveryCommand) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  ASSERT_EQ(mogura("export").code, 0);
  for (const char* name : {"QA.QAF", "QA.CSV", "QA.CTL"}) {
    ASSERT_EQ(rename(name, (std::string("real/") + name).c_str()), 0);
    ASSERT_EQ(symlink((std::string("real/") + name).c_str(), name), 0);
  }
  const std::string csv = read_file("real/QA.CSV");
  for (const char* run : {"import QA.CSV --yes", "compact", "export --yes", "new --yes"}) {
    EXPECT_EQ(mogura(run).code, 0) << run;
    for (const char* name : {"QA.QAF", "QA.CSV", "QA.CTL"}) EXPECT_TRUE(is_link(name)) << run << ' ' << name;
    EXPECT_EQ(read_file("real/QA.QAF").size(), 4080u) << run;
    EXPECT_TRUE(temporaries().empty() && temporaries("real").empty()) << run;
  }
  EXPECT_EQ(read_file("real/QA.CSV"), csv);
  EXPECT_EQ(read_file("real/QA.CTL"), "1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n10.\r\n");

  // Dangling: the link is refused with a message and its target is never created.
  for (const char* name : {"QA.QAF", "QA.CSV"}) {
    unlink(name);
    ASSERT_EQ(symlink("nowhere/at-all", name), 0);
  }
  ASSERT_EQ(mkdir("nowhere", 0755), 0);
  for (const char* run : {"new --yes", "export real/QA.QAF --yes", "import real/QA.CSV --yes"}) {
    const testing_support::ToolRun r = mogura(run);
    EXPECT_EQ(r.code, 2) << run;
    EXPECT_EQ(r.err, "ﾌｧｲﾙが見つかりません\n") << run;
    EXPECT_FALSE(file_exists("nowhere/at-all")) << run;
  }
}

// Devices and FIFOs as definition files, as the CSV or as the data file are refused at
// once with the standard text; nothing waits for a writer or reads for ever.
TEST_F(OutsideWorld, FilesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  struct Case {
    const char* name;
    const char* points_at;  // nullptr: a FIFO under the name itself
    const char* run;
  } cases[] = {
      {"QA_fld3.CTL", "/dev/zero", "count"},
      {"QA_fld2.CTL", nullptr, "count"},
      {"QA.CTL", "/dev/zero", "classes"},
      {"QA.QAF", "/dev/zero", "count"},
      {"QA.QAF", nullptr, "list --class 1"},
      {"in.csv", "/dev/zero", "import in.csv --yes"},
      {"in.csv", nullptr, "import in.csv --yes"},
  };
  for (const Case& c : cases) {
    const std::string keep = file_exists(c.name) ? read_file(c.name) : std::string();
    unlink(c.name);
    if (c.points_at) {
      ASSERT_EQ(symlink(c.points_at, c.name), 0);
    } else {
      ASSERT_EQ(mkfifo(c.name, 0644), 0);
    }
    const testing_support::ToolRun r = mogura_bounded(std::string(c.run) + " </dev/null");
    EXPECT_EQ(r.code, 2) << c.name << ' ' << c.run;
    EXPECT_EQ(r.err, "不正なﾌｧｲﾙ名です\n") << c.name << ' ' << c.run;
    unlink(c.name);
    if (!keep.empty()) write_file(c.name, keep);
  }
  EXPECT_EQ(mogura("check").out, kSound);
}

// A QA.QAF that is there but cannot be used is told with its own code, never counted
// as an empty folder.
TEST_F(OutsideWorld, ADataFileThatIsThereButUnusableIsNeverMissingOrEmpty) {
  ASSERT_EQ(rename("QA.QAF", "keep.QAF"), 0);
  ASSERT_EQ(mkdir("QA.QAF", 0755), 0);
  for (const char* run : {"count", "list --class 1", "check", "compact", "new", "import keep.QAF"}) {
    const testing_support::ToolRun r = mogura(run);
    EXPECT_EQ(r.code, 2) << run;
    EXPECT_EQ(r.out, "") << run;
    EXPECT_EQ(r.err, "不正なﾌｧｲﾙ名です\n") << run;
  }
}

// A QA.QAF the user may not write, read-only or another user's: the commands that write
// are denied with its code, and those that only read it work where it can be read. Run as
// an unprivileged user, since the superuser may write any file.
TEST_F(OutsideWorld, ADataFileTheUserMayNotWriteIsDeniedToWritersNeverMissingOrEmpty) {
  const std::optional<testing_support::OtherUser> user = testing_support::unprivileged_user(MOGURA_EXE);
  if (!user) GTEST_SKIP() << "cannot run as another user";
  // All but the data file is the user's to write.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    if (e.path().filename() == "QA.QAF") continue;
    ASSERT_EQ(chown(e.path().c_str(), user->uid, user->gid), 0);
  }
  const std::string before = read_file("QA.QAF");
  const std::string counted = testing_support::run_tool(MOGURA_EXE, "count").out;
  const struct {
    const char* what;
    bool the_users;
    mode_t mode;
    bool readable;
  } cases[] = {
      {"the user's, read-only", true, 0444, true},
      {"another user's, readable", false, 0644, true},
      {"another user's, private", false, 0600, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(chown("QA.QAF", c.the_users ? user->uid : 0, c.the_users ? user->gid : 0), 0);
    ASSERT_EQ(chmod("QA.QAF", c.mode), 0);
    for (const char* run : {"count", "list --class 1", "compact"}) {
      const bool works = c.readable && std::string(run) != "compact";
      const testing_support::ToolRun r = testing_support::run_tool(user->run + " " + user->exe, run);
      EXPECT_EQ(r.code, works ? 0 : 2) << c.what << ": " << run;
      if (works) {
        EXPECT_NE(r.out, "") << c.what << ": " << run;
        if (std::string(run) == "count") {
          EXPECT_EQ(r.out, counted) << c.what;
        }
        continue;
      }
      EXPECT_EQ(r.out, "") << c.what << ": " << run;
      EXPECT_EQ(r.err, "ﾌｧｲﾙへのｱｸｾｽが拒否されました\n") << c.what << ": " << run;
    }
    EXPECT_EQ(read_file("QA.QAF"), before) << c.what;
  }
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

}  // namespace

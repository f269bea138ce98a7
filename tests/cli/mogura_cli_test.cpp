#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

using CliRun = testing_support::ToolRun;

// Runs the tool with `args` in the test's folder.
CliRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

class MoguraCli : public InWorkDir {};

TEST_F(MoguraCli, NewCheckCountClassesOnAFreshFolder) {
  ASSERT_EQ(mkdir("D", 0755), 0);
  EXPECT_EQ(mogura("-C D new").code, 0);
  EXPECT_EQ(read_file("D/QA.QAF").size(), 4080u);
  EXPECT_EQ(read_file("D/QA.CTL"), "1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n10.\r\n");
  const CliRun check = mogura("-C D check");
  EXPECT_EQ(check.code, 0);
  EXPECT_EQ(check.out,
            "データファイルは存在しています。件数:    12\n"
            "データファイルの読みとりに成功しました。件数:    12\n"
            "読みとり順位エラー件数:     0\n"
            "不明なデータ件数:     0\n");
  const CliRun count = mogura("-C D count");
  EXPECT_EQ(count.out, "10\n");
  EXPECT_EQ(mogura("-C D classes").out, "1.\n2.\n3.\n4.\n5.\n6.\n7.\n8.\n9.\n10.\n");
}

TEST_F(MoguraCli, ClassesEscapesALoneLineFeedAsAListingDoes) {
  ASSERT_EQ(mogura("new").code, 0);
  write_file("QA.CTL", "1.a\nb\r\n2.c\td\\\r\n");
  EXPECT_EQ(mogura("classes").out, "1.a\\nb\n2.c\\td\\\\\n");
}

TEST_F(MoguraCli, DefinitionFilesAreCreatedWithTheirDefaults) {
  EXPECT_EQ(mogura("new").code, 0);
  std::string fld1, fld2, fld3, fld4;
  for (int i = 0; i < 6; ++i) fld1 += "        \r\n";
  for (int i = 0; i < 26; ++i) fld2 += "\r\n";
  for (int i = 0; i < 3; ++i) fld3 += "        \r\n";
  for (int i = 0; i < 30; ++i) fld4 += std::string(50, ' ') + "\r\n";
  EXPECT_EQ(read_file("QA_fld1.CTL"), fld1);
  EXPECT_EQ(read_file("QA_fld2.CTL"), fld2);
  EXPECT_EQ(read_file("QA_fld3.CTL"), fld3);
  EXPECT_EQ(read_file("QA_fld4.CTL"), fld4);
}

TEST_F(MoguraCli, NewKeepsAnExistingFileUnlessTold) {
  ASSERT_EQ(mogura("new").code, 0);
  const CliRun again = mogura("new");
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, "すでにQA.QAFがあります.新しく新規に作成します.（置き換えるには --yes を付けます）\n");
  EXPECT_EQ(mogura("new --yes").code, 0);
}

TEST_F(MoguraCli, ListAndSearch) {
  ASSERT_EQ(mogura("new").code, 0);
  const CliRun one = mogura("list --class 1");
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.out, "   1\t1.\t        \t\t          \tｽﾀｰﾄ\t1\n");
  const CliRun none = mogura("list --class 1 --k1 nothing-here");
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "ﾃﾞｰﾀが見つかりません\n");
  const CliRun all = mogura("list --k1 ｽﾀｰﾄ");
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 10);
}

TEST_F(MoguraCli, ShowPrintsCaptionThenText) {
  ASSERT_EQ(mogura("new").code, 0);
  const CliRun shown = mogura("show 1 --class 2");
  EXPECT_EQ(shown.code, 0);
  // Class, title and note are hidden in a new file: the caption holds the class name
  // and the blank note.
  EXPECT_EQ(shown.out.substr(0, shown.out.find('\n')), "(2.)" + std::string(10, ' '));
}

TEST_F(MoguraCli, BadUsageTouchesNoFile) {
  for (const char* args : {"frobnicate", "list --class x", "list --yes", "list extra", "show", "show x",
                           "preset 31", "preset 0", "import", "export a b", "check --k1 x", "list --k1"}) {
    const CliRun r = mogura(args);
    EXPECT_EQ(r.code, 64) << args;
    // One line: what is wrong, then where the usage is told.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
  EXPECT_FALSE(file_exists("QA.CTL"));
  EXPECT_FALSE(file_exists("QA_fld1.CTL"));
  // A command that only reads fills the missing definitions in memory; one that writes
  // writes them.
  EXPECT_EQ(mogura("new").code, 0);
  EXPECT_TRUE(file_exists("QA_fld1.CTL"));
  ASSERT_EQ(std::remove("QA_fld1.CTL"), 0);
  EXPECT_EQ(mogura("count").out, "10\n");
  EXPECT_FALSE(file_exists("QA_fld1.CTL"));
}

// Help and the version go to standard output with exit 0, read and write nothing; every
// command has a help of its own, also behind options and a value.
TEST_F(MoguraCli, HelpAndVersionGoToStandardOutput) {
  const struct {
    std::string args;
    std::string starts;
  } cases[] = {
      {"--help", "使い方: mogura [-C DIR] [--no-index] COMMAND"},
      {"-h", "使い方: mogura [-C DIR] [--no-index] COMMAND"},
      {"-C . --no-index --help", "使い方: mogura [-C DIR] [--no-index] COMMAND"},
      {"--version", std::string("mogura ") + MOGURA_VERSION + "\n"},
      {"class --help", "使い方: mogura [-C DIR] class add|insert|delete"},
      {"list --class 2 --k1 x --help", "使い方: mogura [-C DIR] list [--class N]"},
      {"modify -h", "使い方: mogura [-C DIR] modify ROW"},
  };
  for (const auto& c : cases) {
    const CliRun r = mogura(c.args);
    EXPECT_EQ(r.code, 0) << c.args;
    EXPECT_EQ(r.out.substr(0, c.starts.size()), c.starts) << c.args;
    EXPECT_EQ(r.err, "") << c.args;
  }
  for (const char* name : {"new", "check", "count", "classes", "list", "show", "preset", "export", "import", "compact",
                           "add", "insert", "modify", "delete", "class add", "class insert", "class delete", "batch",
                           "backups", "restore"}) {
    const CliRun r = mogura(std::string(name) + " --help");
    EXPECT_EQ(r.code, 0) << name;
    EXPECT_EQ(r.out.rfind("使い方: mogura [-C DIR] " + std::string(name), 0), 0u) << r.out;
    // The help names the options the command takes (the filter's note is --find-note
    // where the card's own note is an option).
    EXPECT_EQ(r.out.find("--find-note") != std::string::npos, name == std::string("insert") || name == std::string("modify"))
        << name;
  }
  EXPECT_FALSE(file_exists("QA.CTL"));
  EXPECT_FALSE(file_exists("QA.QAF"));
}

// The hint of a usage error names the help of the command named, or the program's.
TEST_F(MoguraCli, AUsageErrorPointsToTheHelpOfItsCommand) {
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"", "mogura: コマンドがありません (詳しくは mogura --help)\n"},
      {"frobnicate", "mogura: 不明なコマンドです: frobnicate (詳しくは mogura --help)\n"},
      {"list --bogus", "mogura: 不明なオプションです: --bogus (詳しくは mogura list --help)\n"},
      {"-C . show", "mogura: show の引数が足りません (詳しくは mogura show --help)\n"},
      {"class add --yes", "mogura: 不明なオプションです: --yes (詳しくは mogura class add --help)\n"},
      {"class", "mogura: class の後に add、insert、delete のどれかを書きます (詳しくは mogura class --help)\n"},
      {"class move 2", "mogura: 不明なコマンドです: class move (詳しくは mogura class --help)\n"},
      {"preset 31", "mogura: プリセット番号は 1 から 30 です (詳しくは mogura preset --help)\n"},
  };
  for (const auto& c : cases) {
    const CliRun r = mogura(c.args);
    EXPECT_EQ(r.code, 64) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

// Every file under `dir`, by path.
std::string tree(const std::string& dir) {
  std::string names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) names += e.path().string() + "\n";
  return names;
}

TEST_F(MoguraCli, AFolderWithoutADataFileIsToldAndGetsNoFile) {
  // The tool's own folders default to the home folder: nothing may go there either.
  ASSERT_EQ(::mkdir("cards", 0755), 0);
  ASSERT_EQ(::mkdir("home", 0755), 0);
  const std::string run = "env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME=" + dir.file("home") + " " MOGURA_EXE;
  const std::string none = "mogura: このフォルダにはQA.QAFがありません（mogura new で作成、mogura import FILE で取り込みます）\n";
  struct Case {
    const char* args;
    std::string told;
  };
  const Case cases[] = {
      {"count", none},       {"list --class 1", none}, {"show 1 --class 1", none},
      {"classes --json", none}, {"check", none},       {"preset 1", none},
      {"export", none},      {"export old.qaf --yes", "mogura: old.qafがありません\n"},
      {"add --class 1 --subject a", none}, {"compact", none}, {"class add x", none},
  };
  for (const Case& c : cases) {
    const CliRun r = testing_support::run_tool(run, std::string("-C cards ") + c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.told) << c.args;
    EXPECT_EQ(tree("cards") + tree("home"), "") << c.args;
  }
}

TEST_F(MoguraCli, AFileOfAnotherKindIsReportedOnceAndEndsTheCommand) {
  write_file("QA.QAF", std::string(340, '\x05'));
  const std::string foreign = "もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します\n";
  for (const char* args : {"list --class 1", "check", "compact", "preset 1", "show 1"}) {
    const CliRun r = mogura(args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.err, foreign) << args;
    EXPECT_EQ(r.out, "") << args;
  }
  const CliRun count = mogura("count");
  EXPECT_EQ(count.code, 1);
  EXPECT_EQ(count.out, "0\n");
}

TEST_F(MoguraCli, ADamagedChainListsWhatItReachesAndExitsOne) {
  ASSERT_EQ(mogura("new").code, 0);
  // Record 3 (the start record of class 3) linked to itself.
  std::string bytes = read_file("QA.QAF");
  const std::int32_t self = 3;
  bytes.replace(3 * 340 + 8, 4, reinterpret_cast<const char*>(&self), 4);
  write_file("QA.QAF", bytes);
  const CliRun r = mogura("list --class 2");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "   1\t2.\t        \t\t          \tｽﾀｰﾄ\t2\n");
  EXPECT_NE(r.err.find("ﾃﾞｰﾀ保管が異常です。終了します"), std::string::npos);
}

// Grows QA.QAF to `bytes` without writing its new part (a hole, where the folder's file
// system allows one). False where it cannot.
bool grow_sparse(off_t bytes) { return truncate("QA.QAF", bytes) == 0; }

TEST_F(MoguraCli, AShortChainInAHugeSparseFileCostsWhatTheChainCosts) {
  ASSERT_EQ(mogura("new").code, 0);
  if (!grow_sparse(off_t{40} << 30)) GTEST_SKIP() << "no sparse file of 40 GB here";
  // 126 million records, twelve of them on the chain: a table of every record's links
  // would take a gigabyte.
  const CliRun count = mogura("count");
  EXPECT_EQ(count.code, 0);
  EXPECT_EQ(count.out, "10\n");
  const CliRun list = mogura("list --class 3");
  EXPECT_EQ(list.out, "   1\t3.\t        \t\t          \tｽﾀｰﾄ\t3\n");
  rusage used{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &used), 0);
  EXPECT_LT(used.ru_maxrss, 200 * 1024) << "kilobytes at most in one run";
}

TEST_F(MoguraCli, AFileOfMoreRecordsThanARecordNumberCountsIsRefused) {
  ASSERT_EQ(mogura("new").code, 0);
  if (!grow_sparse(off_t{340} * (off_t{1} << 31))) GTEST_SKIP() << "no sparse file of 730 GB here";
  const CliRun count = mogura("count");
  EXPECT_EQ(count.code, 2);
  EXPECT_EQ(count.out, "");
  EXPECT_NE(count.err.find("(1027)"), std::string::npos) << count.err;  // EFBIG
}

TEST_F(MoguraCli, PresetRunsItsSearch) {
  ASSERT_EQ(mogura("new").code, 0);
  write_file("QA_fld4.CTL", ",,1,1,1,0,0,3\r\n" + std::string(",,0,0,0,0,0,1\r\n"));
  const CliRun three = mogura("preset 1");
  EXPECT_EQ(three.code, 0);
  EXPECT_EQ(three.out, "   1\t3.\t        \t\t          \tｽﾀｰﾄ\t3\n");
  const CliRun none = mogura("preset 2");  // no attribute checked
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "ﾃﾞｰﾀが見つかりません\n");
}

TEST_F(MoguraCli, ImportAndExportAndTheEscapesOfACell) {
  write_file("in.csv", "2, 1,1,note,a1,tab\there\\back,body\r\n");
  const CliRun in = mogura("import in.csv");
  EXPECT_EQ(in.code, 0);
  EXPECT_EQ(in.out, "1\n");
  EXPECT_EQ(read_file("QA.QAF").size(), 3u * 340u);
  EXPECT_EQ(mogura("import in.csv").code, 1);  // QA.QAF is kept unless told
  EXPECT_EQ(mogura("import in.csv --yes").out, "1\n");
  const CliRun listed = mogura("list --class 1");
  // Class "1.", no attribute name, the empty title of "a" with the rest of the key.
  EXPECT_EQ(listed.out, "   1\t1.\t        \t1\tnote\ttab\\there\\\\back\t1\n");
  EXPECT_EQ(mogura("export").code, 0);
  EXPECT_EQ(read_file("QA.CSV"), "2, 1,1,note,a1,tab\there\\back,body\r\n");
  const CliRun again = mogura("export");
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, "すでにQA.CSVがあります.新しく新規に作成します.（置き換えるには --yes を付けます）\n");
  EXPECT_EQ(mogura("export QA.QAF --yes").code, 0);
  EXPECT_EQ(mogura("compact").code, 0);
  EXPECT_EQ(mogura("count").out, "1\n");
}

TEST_F(MoguraCli, ExportThenImportKeepsEveryClassListing) {
  // Shift-JIS cards over three classes, every attribute, notes and title keys.
  const std::string sj_cards =
      "2, 1,1,\x83\x81\x83\x82,a1,\x93\x8C\x8B\x9E,body one\r\n"
      "2, 1,2,          ,b12,second,2\r\n"
      "2, 2,3,n3,      ,\xB6\xD2\xD7,x  y\r\n"
      "2, 3,1,n4,c,fourth,4\r\n"
      "2, 3,2,n5,d9,fifth,five\r\n";
  write_file("cards.csv", sj_cards);
  ASSERT_EQ(mogura("import cards.csv").code, 0);
  std::vector<std::string> before;
  for (int c = 1; c <= 3; ++c) before.push_back(mogura("list --class " + std::to_string(c)).out);
  const std::string qaf = read_file("QA.QAF");
  ASSERT_EQ(mogura("export --yes").code, 0);
  ASSERT_EQ(mogura("import QA.CSV --yes").out, "5\n");
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(mogura("list --class " + std::to_string(c)).out, before[c - 1]) << c;
  // With no line breaks and no empty bodies the cards come back to the byte.
  EXPECT_EQ(read_file("QA.QAF"), qaf);
}

}  // namespace

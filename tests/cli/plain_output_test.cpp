// What plain output does with bytes that a terminal would obey: each control character
// prints as a visible escape that reads back as it; --json keeps the text as it is. And
// what the tool answers when the system fails it or a number is out of range.
#include <gtest/gtest.h>

#include "support/sanitized.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

class PlainOutput : public InWorkDir {};

#ifndef MOGURA_SANITIZED
// The tool run with descriptors 0 to 2 only (what the test itself has open stays out) and
// at most `limit` in all; standard error in stderr.txt.
testing_support::ToolRun mogura_with_descriptors(int limit, const std::string& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0 || ::dup2(err, 2) < 0 || ::dup2(null, 1) < 0) ::_exit(126);
    ::close_range(3, ~0u, 0);
    const rlimit few{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(126);
    const std::string run = "exec " MOGURA_EXE " " + args;
    ::execl("/bin/sh", "sh", "-c", run.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", read_file("stderr.txt")};
}
#endif

TEST_F(PlainOutput, ControlBytesOfCardsAndClassesPrintAsEscapes) {
  struct Case {
    const char* what;
    std::string subject;  // as the card holds it
    std::string listed;   // the listing's cell
  };
  const Case cases[] = {
      {"a window title", "\x1B]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"a cleared screen", "a\x1B[2Jb", "a\\x1b[2Jb"},
      {"NUL, backspace and DEL", std::string("x\0\x08\x7F", 4), "x\\x00\\x08\\x7f"},
      {"the escapes themselves", "\\x1b\t", "\\\\x1b\\t"},
      {"text as it is", "\x93\x8C\x8B\x9E \xBD\xC0\xB0\xC4", "東京 ｽﾀｰﾄ"},
  };
  for (const Case& c : cases) {
    write_file("in.csv", "2, 1,1,n,,x,b\r\n2, 1,1,n,," + c.subject + ",line\x1B[1m\r\n");
    ASSERT_EQ(mogura("import in.csv --yes").code, 0) << c.what;
    const testing_support::ToolRun listed = mogura("list --class 1");
    EXPECT_EQ(listed.out, "   1\t1.\t        \t\tn\tx\t1\n   2\t1.\t        \t\tn\t" + c.listed + "\t2\n") << c.what;
    const testing_support::ToolRun shown = mogura("show 2 --class 1");
    EXPECT_EQ(shown.out.find('\x1B'), std::string::npos) << c.what;
    EXPECT_NE(shown.out.find("line\\x1b[1m"), std::string::npos) << c.what << ": " << shown.out;
  }
  // JSON escapes control characters its own way, and is left so.
  EXPECT_NE(mogura("list --class 1 --json").out.find("\"subject\":\"東京 ｽﾀｰﾄ\""), std::string::npos);
  write_file("in.csv", "2, 1,1,n,,\x1B[2J,b\r\n");
  ASSERT_EQ(mogura("import in.csv --yes").code, 0);
  EXPECT_NE(mogura("list --class 1 --json").out.find("\"subject\":\"\\u001b[2J\""), std::string::npos);
  // A class name: one class a line, nothing obeyed.
  write_file("QA.CTL", "1.a\x1B[2J\r\n2.\x07\r\n");
  EXPECT_EQ(mogura("classes").out, "1.a\\x1b[2J\n2.\\x07\n");
}

// Line ends inside a shown card: CR LF is the terminal's line end, a lone CR or LF is
// escaped so that it cannot overwrite what is shown.
TEST_F(PlainOutput, ShowKeepsCrLfAsALineAndEscapesLoneLineEnds) {
  ASSERT_EQ(mogura("new").code, 0);
  ASSERT_EQ(mogura("add --class 1 --subject s --body \"$(printf 'one\\ntwo')\" --note \"$(printf 'x\\ry')\"").code, 0);
  const testing_support::ToolRun shown = mogura("show 2 --class 1");
  EXPECT_EQ(shown.code, 0);
  EXPECT_NE(shown.out.find("one\ntwo"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find('\r'), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("x\\ry"), std::string::npos) << shown.out;
}

// Every failure of the system is a message and exit 2, in the words of the I/O error it
// is; a number out of range is told as one that is not there; bytes that are no UTF-8
// are told as such.
TEST_F(PlainOutput, HonestAnswers) {
  std::string cards;
  for (int i = 0; i < 3000; ++i) cards += "2, 1,1,n,,subject " + std::to_string(i) + ",b\r\n";
  write_file("in.csv", cards);
  ASSERT_EQ(mogura("import in.csv").code, 0);
  ASSERT_EQ(mogura("compact").code, 0);  // a backup, for restore to count
  struct Case {
    std::string run;  // a shell command line, the tool being $M
    int code;
    std::string err;  // the start of standard error
  };
  const Case cases[] = {
      {"$M list --class 1 >/dev/full", 2, "ﾃﾞｨｽｸがいっぱいです\n"},
      {"$M list --class 1 --json >/dev/full", 2, "ﾃﾞｨｽｸがいっぱいです\n"},
      {"$M show 2147483647 --class 1", 1, "2147483647 行目は一覧にありません\n"},
      {"$M show 99999999999999999999 --class 1", 1, "2147483647 行目は一覧にありません\n"},
      {"$M restore 0", 1, "mogura: バックアップ 0 はありません (1 から "},
      {"$M restore 99", 1, "mogura: バックアップ 99 はありません (1 から "},
      {"$M add --class 1 --subject \"$(printf '\\300\\257')\"", 1, "mogura: --subject: バイト C0 AF は UTF-8 ではありません\n"},
  };
  for (const Case& c : cases) {
    const testing_support::ToolRun r = testing_support::run_tool("M=" MOGURA_EXE "; " + c.run, "");
    EXPECT_EQ(r.code, c.code) << c.run << ": " << r.err;
    EXPECT_TRUE(r.err.starts_with(c.err)) << c.run << ": " << r.err;
  }
#ifndef MOGURA_SANITIZED
  // Descriptors 0 to 2 and one more, which the folder's hold takes. (Under the sanitizers
  // their own runtime needs descriptors too, and reports its failure to get them as
  // undefined behaviour of whatever it was checking.)
  for (const char* run : {"count", "list --class 1", "export --yes", "compact", "check"}) {
    const testing_support::ToolRun r = mogura_with_descriptors(4, run);
    EXPECT_EQ(r.code, 2) << run << ": " << r.err;
    EXPECT_EQ(r.err, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます\n") << run;
  }
#endif
}

// A chain that ends on the file's last record, its end marker lost: every edit is refused,
// and the message says that compaction mends it, which it does.
TEST_F(PlainOutput, TheDamageMessageSaysWhenCompactionMendsTheFile) {
  ASSERT_EQ(mogura("new").code, 0);
  ASSERT_EQ(mogura("add --class 1 --subject a").code, 0);
  ASSERT_EQ(::truncate("QA.QAF", 12 * 340), 0);
  const std::string hint = "\n終わりの印がありません。詰め直し (mogura compact、または削除) で直ります\n";
  for (const char* edit : {"add --class 1 --subject b", "class add", "insert 1 --class 1"}) {
    const testing_support::ToolRun r = mogura(edit);
    EXPECT_EQ(r.code, 1) << edit;
    EXPECT_EQ(r.err, "ﾃﾞｰﾀ保管が異常です。終了します" + hint) << edit;
  }
  // The walk ends at the file's last record: the start records behind it on the chain are
  // left out, and said to be.
  const testing_support::ToolRun compacted = mogura("compact");
  ASSERT_EQ(compacted.code, 1) << compacted.err;
  EXPECT_NE(compacted.err.find("枚のカードはチェーンから外れていたため"), std::string::npos) << compacted.err;
  EXPECT_EQ(mogura("add --class 1 --subject b").code, 0);
  // Damage that compaction does not mend says nothing of it.
  const std::string file = read_file("QA.QAF");
  std::string looped = file;
  looped[340 + 8] = 1;  // record 1 links to itself
  write_file("QA.QAF", looped);
  const testing_support::ToolRun r = mogura("add --class 1 --subject c");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.find(hint), std::string::npos) << r.err;
}

}  // namespace

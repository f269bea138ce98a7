// What plain output does with bytes that a terminal would obey: each control character
// prints as a visible escape that reads back as it; --json keeps the text as it is.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

class PlainOutput : public InWorkDir {};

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

}  // namespace

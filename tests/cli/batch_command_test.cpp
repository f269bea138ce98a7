// mogura batch run as a program: a batch leaves the bytes the same commands leave run one
// by one, a refused line is named and nothing of the batch is written, and the lines may
// come on standard input.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;

// Runs the built program. MOGURA_EXE is a macro set outside this text, and `args` is one string
// that a shell splits: the tests rely on this when they quote a subject with spaces or send a file
// in with `<`.
testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

// An edit as a command line and as the batch line that stands for it.
struct Edit {
  // What follows `-C <folder>` on the command line, with shell quoting where a value holds a space
  // or a line break.
  std::string args;
  // One JSON object with no line break of its own; batch_file ends the line.
  std::string line;
};

// Holds two folders built by the same commands, "one" and "batch". The comparisons start from
// equal bytes, so a difference found later comes from how the edits were run. Both lie under the
// fixture's own directory, next to the trials folder and the lines file.
class BatchCommand : public InWorkDir {
 protected:
  // Gives classes 1 to 3 the cards a and b behind the card they have from `new`, so their lists
  // start with 3 rows, while class 4 starts with 1. Row numbers and row counts in the tests below
  // build on this. A fatal failure here keeps googletest from running the test body.
  void SetUp() override {
    // The copy a batch is tried on goes here, so that a test sees it removed.
    trials_ = dir.file("trials");
    std::filesystem::create_directory(trials_);
    // Set in the test's own process, from which the programs it starts inherit it. It has to come
    // before the first run.
    setenv("TMPDIR", trials_.c_str(), 1);
    for (const char* folder : {"one", "batch"}) {
      std::filesystem::create_directory(dir.file(folder));
      ASSERT_EQ(in(folder, "new").code, 0);
      for (int c = 1; c <= 3; ++c) {
        for (const char* s : {"a", "b"}) ASSERT_EQ(in(folder, "add --class " + std::to_string(c) + " --subject " + s).code, 0);
      }
    }
  }
  // The environment outlasts the fixture: without this, a later test in the same process would
  // still have TMPDIR pointing into this test's directory.
  void TearDown() override { unsetenv("TMPDIR"); }

  testing_support::ToolRun in(const std::string& folder, const std::string& args) {
    return mogura("-C " + dir.file(folder) + " " + args);
  }
  // Every file of the folder, by name.
  std::string files(const std::string& folder) {
    // Name and separators go in with the bytes, so one string comparison covers all six files, and
    // content that turned up in the wrong file would show as a difference.
    std::string all;
    for (const char* name : {"QA.QAF", "QA.CTL", "QA_fld1.CTL", "QA_fld2.CTL", "QA_fld3.CTL", "QA_fld4.CTL"}) {
      all += std::string(name) + ":" + read_file(dir.file(folder) + "/" + name) + "|";
    }
    return all;
  }
  // Overwrites the same lines.jsonl at each call, so a batch has to be run before the next one is
  // written. An empty string in `lines` becomes a blank line, which still counts in the line
  // numbers the program reports.
  std::string batch_file(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write_file(dir.file("lines.jsonl"), text);
    return dir.file("lines.jsonl");
  }
  // The trials folder itself stays; what is checked is that no entry is left in it.
  bool trials_removed() { return std::filesystem::is_empty(trials_); }

  // The edits one by one in "one" and as a batch in "batch": the same output, the same bytes.
  void expect_same_as_one_by_one(const std::vector<Edit>& edits) {
    // Collects what the single commands print, in order: the batch has to print exactly this
    // concatenation, not just leave the same files.
    std::string out;
    std::vector<std::string> lines;
    for (const Edit& e : edits) {
      const testing_support::ToolRun r = in("one", e.args);
      // Stops at the first command that fails, since a comparison with a batch of valid lines
      // would then say nothing.
      ASSERT_EQ(r.code, 0) << e.args << ": " << r.err;
      out += r.out;
      lines.push_back(e.line);
    }
    const testing_support::ToolRun r = in("batch", "batch " + batch_file(lines));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(files("batch"), files("one"));
    EXPECT_TRUE(trials_removed());
  }

  // Path of the directory TMPDIR names during a test; SetUp creates it.
  std::string trials_;
};

// In the command the `\n` is a real line break inside shell quotes; in the raw string it stays a
// backslash and an n, which the JSON parser turns into the same line break. One class is given as
// the string "3", to show that a number may be written either way.
TEST_F(BatchCommand, AddsLeaveTheBytesOfTheAddsOneByOne) {
  // The last class of the chain, classes in the middle, an empty-but-started class, every
  // text field with a line break and an attribute.
  expect_same_as_one_by_one({
      {"add --class 3 --subject last", R"({"op":"add","class":3,"subject":"last"})"},
      {"add --class 1 --subject first --body 'x\ny'", R"({"op":"add","class":1,"subject":"first","body":"x\ny"})"},
      {"add --class 2 --attr 2 --note ﾒﾓ --title t1", R"({"op":"add","class":2,"attr":2,"note":"ﾒﾓ","title":"t1"})"},
      {"add --class 7 --subject 漢字", R"({"op":"add","class":7,"subject":"漢字"})"},
      {"add --class 3 --subject again", R"({"op":"add","class":"3","subject":"again"})"},
      {"add --class 10", R"({"op":"add","class":10})"},
      {"add --class 1 --attr 3", R"({"op":"add","class":1,"attr":3})"},
  });
}

TEST_F(BatchCommand, EveryEditLeavesTheBytesOfTheCommandsOneByOne) {
  // The order matters, because a row number means the list as the edits before it left it. Class 1
  // goes from 3 rows to 4 with the insert, and back to 3 when row 2 is moved to class 3. The class
  // list grows from 10 to 12 with the two class edits before `class delete 5 6` takes it back to
  // 10. In the last line `true` stands for the flag `--and`, and `false` for a flag left out.
  expect_same_as_one_by_one({
      {"add --class 2 --subject x --note ﾒﾓ", R"({"op":"add","class":2,"subject":"x","note":"ﾒﾓ"})"},
      {"insert 2 --class 1 --subject ins --attr 3", R"({"op":"insert","row":2,"class":1,"subject":"ins","attr":3})"},
      {"modify 3 --class 2 --body mod --set-attr 2", R"({"op":"modify","row":3,"class":2,"body":"mod","set_attr":2})"},
      {"modify 2 --class 1 --set-class 3", R"({"op":"modify","row":2,"class":1,"set_class":3})"},
      {"modify 2 --k1 b --set-attr 3", R"({"op":"modify","row":2,"k1":"b","set_attr":3})"},
      {"delete 2 3 --class 3", R"({"op":"delete","row":2,"to":3,"class":3})"},
      {"add --class 3 --subject behind", R"({"op":"add","class":3,"subject":"behind"})"},
      {"class add 新しい", R"({"op":"class add","name":"新しい"})"},
      {"class insert 2 挿入", R"({"op":"class insert","k":2,"name":"挿入"})"},
      {"class delete 5 6", R"({"op":"class delete","k":5,"to":6})"},
      {"add --class 2 --subject 'after the classes'", R"({"op":"add","class":2,"subject":"after the classes"})"},
      {"delete 2 --class 1 --k2 a", R"({"op":"delete","row":2,"class":1,"k2":"a"})"},
      {"modify 1 --k1 x --and --note 変", R"({"op":"modify","row":1,"k1":"x","and":true,"aimai":false,"note":"変"})"},
  });
}

// Random edits, each one made on rows the listing has at that moment, one by one and then
// as one batch.
TEST_F(BatchCommand, RandomEditsLeaveTheBytesOfTheCommandsOneByOne) {
  // A fixed seed repeats the same run with the same standard library; the trace adds it to a
  // failure's message.
  const unsigned seed = 20261221;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Both bounds are included, and `lo` must not exceed `hi`.
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<Edit> edits;
  std::string out;
  for (int step = 0; step < 30; ++step) {
    const int c = pick(1, 4);
    const std::string listed = in("one", "list --class " + std::to_string(c)).out;
    // One line for each listed card, so this is also the highest row number an edit may name.
    const int rows = static_cast<int>(std::count(listed.begin(), listed.end(), '\n'));
    // With fewer than two rows the upper bound is raised to 2 to keep the range valid; `row` is
    // then not used, as the switch below goes to the add. Starting at 2 leaves the first card of
    // the class alone.
    const std::string cls = std::to_string(c), row = std::to_string(pick(2, std::max(rows, 2)));
    const std::string text = "s" + std::to_string(step);
    Edit e;
    // A class with fewer than two rows is added to; otherwise two of the five draws add, and
    // insert, modify and delete get one each.
    switch (rows < 2 ? 0 : pick(0, 4)) {
      case 0:
      case 1: {
        const std::string attr = std::to_string(pick(1, 3));
        // For step 0, class 1 and attribute 2 the batch line is
        // {"op":"add","class":1,"attr":2,"subject":"s0"}. The pieces must give the same values as
        // the command beside them.
        e = {"add --class " + cls + " --attr " + attr + " --subject " + text,
             R"({"op":"add","class":)" + cls + R"(,"attr":)" + attr + R"(,"subject":")" + text + "\"}"};
        break;
      }
      case 2:
        e = {"insert " + row + " --class " + cls + " --body " + text,
             R"({"op":"insert","row":)" + row + R"(,"class":)" + cls + R"(,"body":")" + text + "\"}"};
        break;
      case 3: {
        // May be the class the card is already in, so a move to its own class can come up too.
        const std::string to = std::to_string(pick(1, 4));
        e = {"modify " + row + " --class " + cls + " --set-class " + to + " --note " + text,
             R"({"op":"modify","row":)" + row + R"(,"class":)" + cls + R"(,"set_class":)" + to + R"(,"note":")" + text + "\"}"};
        break;
      }
      // The `continue` here belongs to the for loop: the step is dropped without an edit, so the
      // batch can have fewer than 30 lines.
      default:
        // A class keeps its first card: only a class of three rows or more has one to lose.
        if (rows < 3) continue;
        e = {"delete " + row + " --class " + cls, R"({"op":"delete","row":)" + row + R"(,"class":)" + cls + "}"};
    }
    // Run at once, because the next step lists the folder as this edit leaves it. "batch" is not
    // touched until all edits are known.
    const testing_support::ToolRun r = in("one", e.args);
    ASSERT_EQ(r.code, 0) << e.args << ": " << r.err;
    out += r.out;
    edits.push_back(e);
  }
  std::vector<std::string> lines;
  for (const Edit& e : edits) lines.push_back(e.line);
  const testing_support::ToolRun r = in("batch", "batch " + batch_file(lines));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(files("batch"), files("one"));
}

TEST_F(BatchCommand, ARefusedLineIsNamedAndNothingIsWritten) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;  // a part of the message on standard error
  };
  const Case cases[] = {
      {{R"({"op":"add","class":1})", "not json"}, "の 2 行目: JSON のオブジェクトではありません"},
      {{R"({"class":1})"}, "の 1 行目: \"op\" がありません"},
      {{R"({"op":"list"})"}, "の 1 行目: batch に編集 \"list\" はありません"},
      {{R"({"op":"add","class":1,"klass":2})"}, "の 1 行目: add にキー klass はありません"},
      {{R"({"op":"add","class":1,"set_class":2})"}, "の 1 行目: add にキー set_class はありません"},
      {{R"({"op":"add","class":1,"subject":["x"]})"}, "の 1 行目: subject には文字列か数値を書きます"},
      {{R"({"op":"add","subject":"x"})"}, "の 1 行目: add には --class N が要ります"},
      {{R"({"op":"add","class":1,"title":"abcdefg"})"}, "の 1 行目: --title: 6バイトまでです (全角3文字、Shift-JISで7バイトあります)"},
      {{R"({"op":"add","class":1,"note":"☃"})"}, "の 1 行目: --note: ☃ (U+2603) は Shift-JIS で保存できません"},
      {{R"({"op":"insert","row":1,"class":1,"k1":"a"})"}, "の 1 行目: insert はクラスの一覧に挿入します"},
      {{R"({"op":"delete","row":1,"class":1})"}, "の 1 行目: 削除する行番号は 2 からです"},
      // Refused by the state the lines before left: those lines are not written either.
      {{R"({"op":"add","class":1})", R"({"op":"add","class":2})", R"({"op":"add","class":11})"},
       "の 3 行目: クラス 11 には後ろに追加するカードがありません"},
      {{R"({"op":"add","class":1})", "", R"({"op":"modify","row":5,"class":1})"}, "の 3 行目: 5 行目は一覧にありません (一覧の行数: 4)"},
      {{R"({"op":"delete","row":2,"to":3,"class":2})", R"({"op":"delete","row":2,"class":2})"}, "の 2 行目: 2 行目は一覧にありません"},
      {{R"({"op":"delete","row":2,"class":4,"attrs":"1"})"}, "の 1 行目: 2 行目は一覧にありません (一覧の行数: 1)"},
      {{R"({"op":"modify","row":1,"class":1,"find_note":"zzz"})"}, "の 1 行目: 上のとおり断られました"},
      {{R"({"op":"class add"})", R"({"op":"class delete","k":12})"}, "の 2 行目: クラス 12 はクラスリストにありません (クラスの数: 11)"},
      {{R"({"op":"insert","row":3,"class":3,"subject":"x"})", R"({"op":"insert","row":9,"class":3})"}, "の 2 行目: 9 行目は一覧にありません"},
  };
  const std::string before = files("batch");
  for (const Case& c : cases) {
    const testing_support::ToolRun r = in("batch", "batch " + batch_file(c.lines));
    EXPECT_EQ(r.code, 1) << c.message;
    // Path and message are searched for as one string, which ties the line number to the file it
    // belongs to.
    EXPECT_NE(r.err.find(dir.file("lines.jsonl") + " " + c.message), std::string::npos) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find("。何も書き込んでいません"), std::string::npos) << r.err;
    // Lines accepted before the refused one must not have printed their results either.
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(files("batch"), before) << c.message;
    EXPECT_TRUE(trials_removed()) << c.message;
  }
}

// The lines are checked before the folder is read: start-up writes no missing definition
// file for a batch it refuses.
TEST_F(BatchCommand, ALineRefusedByItsArgumentsLeavesTheFolderUnread) {
  std::filesystem::create_directory(dir.file("bare"));
  // Only the card file is copied, so a definition file written at start-up would show up as a
  // second name.
  std::filesystem::copy_file(dir.file("one/QA.QAF"), dir.file("bare/QA.QAF"));
  const testing_support::ToolRun r =
      in("bare", "batch " + batch_file({R"({"op":"add","class":1})", R"({"op":"add","class":1,"title":"abcdefg"})"}));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("の 2 行目: --title: 6バイトまでです"), std::string::npos) << r.err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("bare"))) names.push_back(entry.path().filename());
  // With a single expected name, the unspecified order of directory_iterator does not matter.
  EXPECT_EQ(names, std::vector<std::string>{"QA.QAF"});
}

TEST_F(BatchCommand, LinesComeOnStandardInput) {
  // The returned path is not needed: the file is written here and handed over by redirection
  // below.
  batch_file({R"({"op":"add","class":1,"subject":"in"})", R"({"op":"add","class":2})"});
  const testing_support::ToolRun piped = in("batch", "batch < " + dir.file("lines.jsonl"));
  ASSERT_EQ(piped.code, 0) << piped.err;
  // `new` makes 10 cards and SetUp adds 6, so the next numbers are 17 and 18. The second run going
  // on with 19 shows that the first one was written.
  EXPECT_EQ(piped.out, "17\n18\n");
  const testing_support::ToolRun dash = in("batch", "batch - < " + dir.file("lines.jsonl"));
  ASSERT_EQ(dash.code, 0) << dash.err;
  EXPECT_EQ(dash.out, "19\n20\n");
  // Written directly, so this line has no line break at its end and must still be read and
  // checked.
  write_file(dir.file("bad.jsonl"), R"({"op":"add","class":1,"title":"abcdefg"})");
  const testing_support::ToolRun bad = in("batch", "batch < " + dir.file("bad.jsonl"));
  // With no path to name, the message says standard input (標準入力) where the file's path would
  // stand.
  EXPECT_NE(bad.err.find("標準入力 の 1 行目: --title"), std::string::npos) << bad.err;
  EXPECT_NE(in("batch", "list --class 1").out.find("\tin\t"), std::string::npos);
}

}  // namespace

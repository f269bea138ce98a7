// The edit commands of mogura run as a program: what they store, what they refuse, and
// that a refusal writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A new data file whose class 1 lists its start record and one card.
class EditCommands : public InWorkDir {
 protected:
  void SetUp() override {
    ASSERT_EQ(mogura("new").code, 0);
    ASSERT_EQ(mogura("add --class 1 --subject one").out, "11\n");
  }
  // The bytes a refused command must leave as they were.
  std::string folder() { return read_file("QA.QAF") + "|" + read_file("QA.CTL"); }
};

TEST_F(EditCommands, TextsAreCountedInShiftJisBytesWithLineBreaksAsCrLf) {
  // 87 kanji and a letter are 175 bytes in Shift-JIS (262 in UTF-8): the whole body fits.
  const std::string body = repeated("漢", 87) + "x";
  ASSERT_EQ(mogura("add --class 1 --note ﾒﾓﾒﾓﾒﾓﾒﾓﾒﾓ --title abcdef --body " + body).code, 0);
  // A line break of the argument is stored as CR LF: 126 letters, CR LF = 128 bytes.
  ASSERT_EQ(mogura("add --class 1 --subject '" + std::string(63, 'a') + "\n" + std::string(63, 'b') + "'").code, 0);
  const testing_support::ToolRun listed = mogura("list --class 1 --json");
  const std::string third = listed.out.substr(listed.out.find("\"row\":3"));
  EXPECT_NE(third.find("\"note\":\"ﾒﾓﾒﾓﾒﾓﾒﾓﾒﾓ\""), std::string::npos) << third;
  EXPECT_NE(mogura("show 3 --class 1").out.find(body), std::string::npos);
  EXPECT_NE(listed.out.find(std::string(63, 'a') + "\\r\\n" + std::string(63, 'b')), std::string::npos);
}

TEST_F(EditCommands, ModifyKeepsTheTextsNotGiven) {
  ASSERT_EQ(mogura("modify 2 --class 1 --note kept --title a1 --body first").code, 0);
  ASSERT_EQ(mogura("modify 2 --class 1 --body second").code, 0);
  const std::string listed = mogura("list --class 1").out;
  EXPECT_EQ(listed.substr(listed.find("   2\t")), "   2\t1.\t        \t1\tkept\tone\t11\n");
  EXPECT_NE(mogura("show 2 --class 1").out.find("second"), std::string::npos);
}

TEST_F(EditCommands, RefusalsNameTheirReasonAndWriteNothing) {
  struct Case {
    std::string args;
    const char* message;  // a part of the message on standard error
  };
  const Case cases[] = {
      {"add --class 1 --note 12345678901", "--note: 10バイトまでです (全角5文字、Shift-JISで11バイトあります)"},
      {"add --class 1 --note ﾒﾓﾒﾓﾒﾓﾒﾓﾒﾓﾒ", "--note: 10バイトまでです (全角5文字、Shift-JISで11バイト"},
      {"add --class 1 --title abcdefg", "--title: 6バイトまでです (全角3文字、Shift-JISで7バイトあります)"},
      {"add --class 1 --subject " + std::string(129, 's'), "--subject: 128バイトまでです (全角64文字、Shift-JISで129バイトあります)"},
      {"add --class 1 --subject '" + std::string(127, 's') + "\n'", "Shift-JISで129バイト"},
      {"add --class 1 --body " + repeated("漢", 88), "--body: 175バイトまでです (全角87文字、Shift-JISで176バイトあります)"},
      {"add --class 1 --note ☃", "--note: ☃ (U+2603) は Shift-JIS で保存できません"},
      {"modify 2 --class 1 --body 'a😀'", "--body: 😀 (U+1F600) は Shift-JIS"},
      {"insert 1 --class 1 --subject ok --title '€'", "--title: € (U+20AC)"},
      {"class add " + std::string(18, 'n'), "クラス名 (\"11.\" の後): 17バイトまでです (全角8文字、Shift-JISで18バイトあります)"},
      {"class insert 2 ☃", "クラス名 (\"2.\" の後): ☃"},
      {"modify 3 --class 1 --note x", "3 行目は一覧にありません (一覧の行数: 2)"},
      {"insert 9 --class 1", "9 行目は一覧にありません"},
      {"delete 2 3 --class 1", "3 行目は一覧にありません"},
      {"delete 2 --class 1 --k1 nothing-here", "ﾃﾞｰﾀが見つかりません"},
      {"class delete 10 11", "クラス 11 はクラスリストにありません (クラスの数: 10)"},
      {"class insert 11", "クラス 11 はクラスリストにありません"},
  };
  const std::string before = folder();
  for (const Case& c : cases) {
    const testing_support::ToolRun r = mogura(c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(folder(), before) << c.args;
  }
}

// QA.CTL is read a line at a time: a CR would end the line and a byte 1A the file, so that
// the names after it would shift or go, and the next class command would lose them.
TEST_F(EditCommands, ClassNamesThatTheClassListWouldSplitAreRefused) {
  const std::string before = folder();
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"class insert 2 \"$(printf 'a\\032b')\"", "クラス名 (\"2.\" の後): この文字は保存できません (1A)"},
      {"class add \"$(printf 'a\\rb')\"", "クラス名 (\"11.\" の後): この文字は保存できません (CR)"},
  };
  for (const Case& c : cases) {
    const testing_support::ToolRun r = mogura(c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_EQ(r.err, "mogura: " + std::string(c.message) + "\n") << c.args;
    EXPECT_EQ(folder(), before) << c.args;
  }
  // A lone LF reads back as text: the name keeps it, and the listing shows it escaped.
  ASSERT_EQ(mogura("class add \"$(printf 'a\\nb')\"").code, 0);
  EXPECT_NE(mogura("classes").out.find("\n11.a\\nb\n"), std::string::npos);
}

// The chain stays class after class: a search listing takes no inserted card, as the
// window's Insert mode does not; an attribute filter on a class listing does.
TEST_F(EditCommands, InsertKeepsTheChainInClassOrder) {
  const std::string before = folder();
  for (const char* args : {"insert 5 --k1 ｽﾀｰﾄ --subject new", "insert 1 --class 1 --k2 one",
                           "insert 1 --class 1 --find-note x --range"}) {
    const testing_support::ToolRun r = mogura(args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_NE(r.err.find("insert はクラスの一覧に挿入します"), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(folder(), before) << args;
  }
  ASSERT_EQ(mogura("add --class 2 --attr 2 --subject two").code, 0);
  ASSERT_EQ(mogura("insert 1 --class 2 --attrs 2 --subject first").code, 0);
  EXPECT_NE(mogura("check").out.find("読みとり順位エラー件数:     0"), std::string::npos);
}

// A class added after one was emptied of its cards fills that class, whose line keeps or
// takes its name: no name goes to a class without a card.
TEST_F(EditCommands, AClassAddedAfterAnEmptiedClassKeepsItsNameWithItsCard) {
  ASSERT_EQ(mogura("modify 1 --class 3 --set-class 4").code, 0);
  ASSERT_EQ(mogura("class add 歴史").code, 0);
  const testing_support::ToolRun classes = mogura("classes");
  EXPECT_NE(classes.out.find("\n3.歴史\n"), std::string::npos) << classes.out;
  EXPECT_EQ(classes.out.find("11."), std::string::npos) << classes.out;
  EXPECT_NE(mogura("list --class 3").out.find("start"), std::string::npos);
  EXPECT_NE(mogura("check").out.find("読みとり順位エラー件数:     0"), std::string::npos);
  // With every class there, the next one goes after the last, named on its own line.
  ASSERT_EQ(mogura("class add 地理").code, 0);
  EXPECT_NE(mogura("classes").out.find("\n11.地理\n"), std::string::npos);
  EXPECT_NE(mogura("list --class 11").out.find("start"), std::string::npos);
}

TEST_F(EditCommands, BadUsageIsToldBeforeTheFolderIsRead) {
  const std::string before = folder();
  for (const char* args : {"add", "add --class 1 --attr x", "add --class 1 --set-attr 2",
                           "insert", "insert 0 --class 1", "modify 1 --set-class 101", "modify 1 --attr 2",
                           "delete 1 --class 1", "delete 3 2", "delete 2 3 4", "class", "class rename 1",
                           "class delete 0", "class insert", "add --class 1 --note", "list --set-class 2"}) {
    EXPECT_EQ(mogura(args).code, 64) << args;
  }
  EXPECT_EQ(folder(), before);
}

TEST_F(EditCommands, DeletePrintsHowManyCardsWent) {
  ASSERT_EQ(mogura("add --class 1 --subject two").code, 0);
  ASSERT_EQ(mogura("add --class 1 --subject three").code, 0);
  const testing_support::ToolRun r = mogura("delete 2 3 --class 1");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(mogura("count").out, "11\n");
  EXPECT_NE(mogura("list --class 1").out.find("three"), std::string::npos);
}

TEST_F(EditCommands, AFolderHeldByAnotherProgramIsNotWritten) {
  const std::string before = folder();
  const int held = open("QA.QAF", O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  for (const char* args : {"add --class 1 --subject x", "modify 2 --class 1 --note x", "delete 2 --class 1",
                           "insert 1 --class 1", "class add", "class delete 2"}) {
    const testing_support::ToolRun r = mogura(args);
    EXPECT_NE(r.code, 0) << args;
    EXPECT_NE(r.err, "") << args;
    EXPECT_EQ(folder(), before) << args;
  }
  close(held);
}

TEST_F(EditCommands, ClassesAreNamedAsTheClassPageNamesThem) {
  ASSERT_EQ(mogura("class add 追加").code, 0);
  ASSERT_EQ(mogura("class insert 1 最初").code, 0);
  const testing_support::ToolRun classes = mogura("classes");
  EXPECT_EQ(classes.out.substr(0, classes.out.find('\n', classes.out.find('\n') + 1) + 1), "1.最初\n2.\n");
  EXPECT_NE(classes.out.find("12.追加\n"), std::string::npos);
  // The card of class 1 moved to class 2 with its class.
  EXPECT_NE(mogura("list --class 2").out.find("one"), std::string::npos);
  ASSERT_EQ(mogura("class delete 1 2").code, 0);
  EXPECT_EQ(mogura("count").out, "10\n");
  EXPECT_EQ(mogura("classes").out.substr(0, 3), "1.\n");
}

}  // namespace

/*
 * Drives the definition dialog through the main form and checks what a page's OK button writes to
 * that page's .CTL file and to program->defs. Each test that opens the dialog hands define() a
 * lambda which types into the pages and clicks buttons while it is shown; the files and the main
 * window's lists are mostly checked after define() returns.
 */
#include <gtest/gtest.h>

#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;

class DefinitionDialog : public FormsTest {
 protected:
  // The K3 click comes first because the dialog opens only in Modify, as the first test shows.
  void SetUp() override {
    start();
    main().K3Click();
  }
  // Opens Define, Field; `inside` acts on the dialog while it is shown.
  void define(std::function<void(ui::TForm3&)> inside) {
    // Queued before the click, since the dialog is shown and closed within KS1Click; the lambda is
    // captured by value.
    host.on_modal["TForm3"].push_back([this, inside](host::ModalForm&) { inside(forms->Form3); });
    main().event([&] { main().KS1Click(); });
  }
  // Counts CR LF pairs, so text after the last pair is not counted: "a\r\nb" gives 1. Stepping by
  // 2 moves past the pair just found.
  static int line_count(const std::string& file) {
    int n = 0;
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++n;
    return n;
  }
};

TEST_F(DefinitionDialog, DoesNothingOutsideModify) {
  // Leaves the Modify mode that SetUp chose; no handler is queued, as no dialog may open.
  main().Show1Click();
  main().event([&] { main().KS1Click(); });
  EXPECT_TRUE(host.modal_forms.empty());
}

TEST_F(DefinitionDialog, ClassPageSavesAHundredLinesCutToTwentyBytes) {
  const std::string long_name = "1." + sj("あいうえおかきくけこさ");  // 24 bytes
  define([&](ui::TForm3& dlg) {
    EXPECT_EQ(dlg.Memo1.lines.size(), 10u);
    dlg.Memo1.lines = {long_name, "2.B", "3.C"};
    dlg.BitBtn1Click();
  });
  const std::string ctl = read_file(dir.file("QA.CTL"));
  EXPECT_EQ(line_count(ctl), 100);
  // Twenty bytes are "1." and nine two-byte characters, so the cut falls between characters; with
  // CR LF that makes 22.
  EXPECT_EQ(ctl.substr(0, 22), long_name.substr(0, 20) + "\r\n");
  EXPECT_EQ(program->defs.class_names[1], long_name.substr(0, 20));
  // The file is filled up to 100 lines, but the class list and class_count follow the three lines
  // typed.
  EXPECT_EQ(main().ListBox1.count(), 3);
  EXPECT_EQ(program->defs.class_count, 3);
}

// A line that would not read back as one line of its file is refused with its page and
// line named, and nothing is written; past the byte limit it is cut off and harmless.
TEST_F(DefinitionDialog, EveryPageRefusesALineThatTheReaderWouldSplit) {
  struct Case {
    const char* file;
    std::function<void(ui::TForm3&)> type;
    const char* message;
  };
  // Builds a case's action from a page's memo, the lines to type and its OK handler. Capturing by
  // value keeps the lines alive until the dialog runs the action.
  auto with = [](ui::Memo ui::TForm3::*memo, std::vector<std::string> lines, void (ui::TForm3::*ok)()) {
    return [=](ui::TForm3& dlg) {
      (dlg.*memo).lines = lines;
      (dlg.*ok)();
    };
  };
  // The message counts lines from 1, so the bad entry at memo index 1 is "Class 2". The literal is
  // split after \x1A because b is a hex digit and would be read into the escape.
  const Case cases[] = {
      {"QA.CTL", with(&ui::TForm3::Memo1, {"1.a", "2.a\x1A" "b"}, &ui::TForm3::BitBtn1Click), "Class 2"},
      {"QA_fld1.CTL", with(&ui::TForm3::Memo2, {"a\rb"}, &ui::TForm3::BitBtn3Click), "Field 1"},
      {"QA_fld2.CTL", with(&ui::TForm3::Memo3, {"", "", "t\r"}, &ui::TForm3::BitBtn4Click), "Title 3"},
      {"QA_fld3.CTL", with(&ui::TForm3::Memo4, {"x", "\x1A"}, &ui::TForm3::BitBtn5Click), "Attribute 2"},
      {"QA_fld4.CTL",
       [&](ui::TForm3& dlg) {
         // This case plants the CR straight in the preset lines, which count from 1, so index 7 is
         // reported as 7.
         program->defs.preset_lines[7] = "k\r1,,";
         dlg.BitBtn6Click();
       },
       "Class2 7"},
  };
  for (const Case& c : cases) {
    const std::string before = read_file(dir.file(c.file));
    // Clears earlier messages, so the size check below counts this case's refusal alone.
    messages();
    define([&](ui::TForm3& dlg) {
      c.type(dlg);
      // A refusal keeps the dialog open, so BitBtn2 has to end it, and that must not write either.
      EXPECT_FALSE(dlg.closed()) << c.file;
      dlg.BitBtn2Click();
    });
    EXPECT_EQ(read_file(dir.file(c.file)), before) << c.file;
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u) << c.file;
    EXPECT_TRUE(shown[0].starts_with(c.message + sj("行目: この文字は保存できません ("))) << c.file;
  }
  // The refused class page did not reach the definitions in memory either.
  EXPECT_EQ(program->defs.class_names[2], "2.");
  // Cut off at the page's 8 bytes, a CR goes with the rest of the line.
  define([&](ui::TForm3& dlg) {
    // The CR is the ninth byte, beyond the limit of 8, so the line is accepted where "a\rb" above
    // was refused.
    dlg.Memo2.lines = {"12345678\r"};
    dlg.BitBtn3Click();
  });
  EXPECT_EQ(program->defs.field_names[1], "12345678");
}

TEST_F(DefinitionDialog, TitlePageSavesTwentySixTitles) {
  define([&](ui::TForm3& dlg) {
    EXPECT_EQ(dlg.Memo3.lines.size(), 26u);
    dlg.Memo3.lines.assign(26, "T");
    dlg.Memo3.lines[25] = "zed";
    dlg.BitBtn4Click();
  });
  EXPECT_EQ(line_count(read_file(dir.file("QA_fld2.CTL"))), 26);
  EXPECT_EQ(program->defs.title_names[26], "zed");
}

TEST_F(DefinitionDialog, PresetEditsStayInMemoryUnlessClass2IsSaved) {
  const std::string presets_before = read_file(dir.file("QA_fld4.CTL"));
  // Form8 opens from inside Form3 when a preset row is clicked, so its handler must be waiting
  // before define() starts.
  host.on_modal["TForm8"].push_back([&](host::ModalForm&) {
    forms->Form8.Edit1.text = "apple";
    forms->Form8.BitBtn1Click();
  });
  define([&](ui::TForm3& dlg) {
    dlg.Memo1.lines = {"1.X"};
    dlg.ListBox1.item_index = 4;
    dlg.ListBox1Click();
    EXPECT_EQ(dlg.ListBox1.items()[4].substr(0, 6), "apple,");
    // Editing a preset must not reset class names typed but not yet saved.
    EXPECT_EQ(dlg.Memo1.lines, std::vector<std::string>{"1.X"});
    dlg.BitBtn1Click();
  });
  EXPECT_EQ(program->defs.class_names[1], "1.X");
  EXPECT_EQ(read_file(dir.file("QA_fld4.CTL")), presets_before);
  EXPECT_EQ(program->defs.preset_lines[5].substr(0, 6), "apple,");
  EXPECT_EQ(main().ListBox3.items()[4], "apple");
}

TEST_F(DefinitionDialog, ClosingWithoutOkWritesNothing) {
  const std::string ctl = read_file(dir.file("QA.CTL"));
  const std::string attrs = read_file(dir.file("QA_fld3.CTL"));
  // The lambda returns without clicking a button, so the text typed on both pages is dropped.
  define([&](ui::TForm3& dlg) {
    dlg.Memo1.lines = {"1.gone"};
    dlg.Memo4.lines = {"a", "b", "c"};
  });
  EXPECT_EQ(read_file(dir.file("QA.CTL")), ctl);
  EXPECT_EQ(read_file(dir.file("QA_fld3.CTL")), attrs);
  EXPECT_EQ(main().ListBox1.count(), 10);
}

TEST_F(DefinitionDialog, Class2SavesThirtyLines) {
  // Saved without an edit, the page still writes all 30 lines.
  define([&](ui::TForm3& dlg) { dlg.BitBtn6Click(); });
  EXPECT_EQ(line_count(read_file(dir.file("QA_fld4.CTL"))), 30);
}

}  // namespace

#include <gtest/gtest.h>

#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;

class DefinitionDialog : public FormsTest {
 protected:
  void SetUp() override {
    start();
    main().K3Click();
  }
  // Opens Define, Field; `inside` acts on the dialog while it is shown.
  void define(std::function<void(ui::TForm3&)> inside) {
    host.on_modal["TForm3"].push_back([this, inside](host::ModalForm&) { inside(forms->Form3); });
    main().event([&] { main().KS1Click(); });
  }
  static int line_count(const std::string& file) {
    int n = 0;
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++n;
    return n;
  }
};

TEST_F(DefinitionDialog, DoesNothingOutsideModify) {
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
  EXPECT_EQ(ctl.substr(0, 22), long_name.substr(0, 20) + "\r\n");
  EXPECT_EQ(program->defs.class_names[1], long_name.substr(0, 20));
  EXPECT_EQ(main().ListBox1.count(), 3);
  EXPECT_EQ(program->defs.class_count, 3);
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
  host.on_modal["TForm8"].push_back([&](host::ModalForm&) {
    forms->Form8.Edit1.text = "apple";
    forms->Form8.BitBtn1Click();
  });
  define([&](ui::TForm3& dlg) {
    dlg.Memo1.lines = {"1.X"};
    dlg.ListBox1.item_index = 4;
    dlg.ListBox1Click();
    EXPECT_EQ(dlg.ListBox1.items()[4].substr(0, 6), "apple,");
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
  define([&](ui::TForm3& dlg) {
    dlg.Memo1.lines = {"1.gone"};
    dlg.Memo4.lines = {"a", "b", "c"};
  });
  EXPECT_EQ(read_file(dir.file("QA.CTL")), ctl);
  EXPECT_EQ(read_file(dir.file("QA_fld3.CTL")), attrs);
  EXPECT_EQ(main().ListBox1.count(), 10);
}

TEST_F(DefinitionDialog, Class2SavesThirtyLines) {
  define([&](ui::TForm3& dlg) { dlg.BitBtn6Click(); });
  EXPECT_EQ(line_count(read_file(dir.file("QA_fld4.CTL"))), 30);
}

}  // namespace

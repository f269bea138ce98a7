// A first start in a folder without definition files: the window shows built-in names
// where the new files hold only blanks, the files stay as the layout makes them, and the
// empty grid says how to begin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/forms_fixture.h"
#include "ui/tform2.h"
#include "ui/tform8.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;
using testing_support::write_file;

std::string lines_of(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line + "\r\n";
  return out;
}

class FirstStart : public FormsTest {};

TEST_F(FirstStart, BlankDefinitionsShowBuiltInNamesAndTheFilesKeepTheirBlanks) {
  start();
  EXPECT_EQ(read_file(dir.file("QA_fld1.CTL")), lines_of(std::string(8, ' '), 6));
  EXPECT_EQ(read_file(dir.file("QA_fld3.CTL")), lines_of(std::string(8, ' '), 3));
  EXPECT_EQ(main().Label2.caption, sj("ノート"));
  EXPECT_EQ((std::vector<std::string>{main().CheckBox1.caption, main().CheckBox2.caption, main().CheckBox3.caption}),
            (std::vector<std::string>{sj("問題"), sj("メモ"), sj("重要")}));
  std::vector<std::string> titles;
  for (int c = 0; c < ui::StringGrid::kCols; ++c) titles.push_back(main().StringGrid1.cell(c, 0));
  EXPECT_EQ(titles, (std::vector<std::string>{"Seqno", sj("クラス"), sj("属性"), sj("タイトル"), sj("ノート"), sj("質問")}));

  // The rows, the entry dialog and the preset editor name the attributes the same way.
  main().event([&] { main().KO1Click(); });
  click_class(0);
  EXPECT_EQ(main().StringGrid1.cell(2, 1), sj("問題"));
  main().K3Click();
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    const ui::TForm2& d = forms->Form2;
    EXPECT_EQ(d.Label5.caption, sj("質問"));
    EXPECT_EQ(d.Label6.caption, sj("答え"));
    EXPECT_EQ(d.ComboBox2.items()[2], sj("重要"));
    EXPECT_EQ(d.ComboBox2.text, sj("問題"));
  });
  click_grid(1);
  forms->Form8.FormActivate();
  EXPECT_EQ(forms->Form8.Label4.caption, sj("メモ"));
  EXPECT_EQ(read_file(dir.file("QA_fld1.CTL")), lines_of(std::string(8, ' '), 6));
}

TEST_F(FirstStart, NamesTheFilesGiveAreShownAsTheyAre) {
  write_file(dir.file("QA_fld1.CTL"), sj("分類\r\n\r\n        \r\n題\r\n問\r\n答\r\n"));
  write_file(dir.file("QA_fld3.CTL"), sj("基本\r\n   \r\n発展\r\n"));
  start();
  EXPECT_EQ(main().StringGrid1.cell(1, 0), sj("分類"));
  EXPECT_EQ(main().StringGrid1.cell(2, 0), sj("属性"));  // an empty entry
  EXPECT_EQ(main().Label2.caption, sj("ノート"));       // eight spaces
  EXPECT_EQ(main().CheckBox1.caption, sj("基本"));
  EXPECT_EQ(main().CheckBox2.caption, sj("メモ"));
}

TEST_F(FirstStart, TheEmptyGridNamesNewFileOpenAndImportUntilADataFileIsOpen) {
  start();
  const std::string hint = main().empty_state();
  for (const char* item : {"File > NewFile", "File > Open", "File > Import"}) {
    EXPECT_NE(hint.find(item), std::string::npos) << item;
  }
  main().event([&] { main().KO1Click(); });
  EXPECT_EQ(main().empty_state(), "");
}

}  // namespace

// The same edits made with mogura and through the form models leave the same bytes in
// QA.QAF and QA.CTL: the tool runs in a folder of its own beside the forms' folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "support/forms_fixture.h"
#include "support/run_tool.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;

class EditsMatchForms : public FormsTest {
 protected:
  // What the entry dialog's fields are set to before OK; -1 picks no item.
  struct Entry {
    int class_item = -1, attr_item = -1;
    const char* note = nullptr;
    const char* title = nullptr;
    const char* subject = nullptr;  // CR LF between lines, as the memo holds them
    const char* body = nullptr;
  };

  void list_class(int k) {
    main().showclick();
    click_class(k - 1);
  }
  // The next entry dialog fills in `e` and presses OK.
  void on_entry(const Entry& e) {
    host.on_modal["TForm2"].push_back([this, e](host::ModalForm&) {
      ui::TForm2& dlg = forms->Form2;
      dlg.ComboBox1.item_index = e.class_item;
      dlg.ComboBox2.item_index = e.attr_item;
      if (e.note) dlg.Edit3.text = sj(e.note);
      if (e.title) dlg.Edit4.text = sj(e.title);
      if (e.subject) dlg.memo1.set_text(sj(e.subject));
      if (e.body) dlg.memo2.set_text(sj(e.body));
      dlg.BitBtn1Click();
    });
  }
  // The Class page of the definition dialog with line k typed as `line`, saved.
  void name_class(int k, const char* line) {
    main().K3Click();
    host.on_modal["TForm3"].push_back([this, k, line](host::ModalForm&) {
      ui::TForm3& dlg = forms->Form3;
      dlg.Memo1.lines[static_cast<std::size_t>(k - 1)] = sj(line);
      dlg.BitBtn1Click();
    });
    main().event([&] { main().KS1Click(); });
  }
  void select_classes(int first, int last) {
    ui::ListBox& lb = main().ListBox1;
    lb.item_index = first - 1;
    for (int i = 0; i < lb.count(); ++i) lb.set_selected(i, i + 1 >= first && i + 1 <= last);
    main().event([&] { main().ListBox1Click(); });
  }
};

TEST_F(EditsMatchForms, AScriptOfEditsWritesTheSameBytes) {
  struct Step {
    std::string args;  // of mogura -C tool
    std::function<void()> forms;
  };
  const std::vector<Step> script = {
      {"new", [&] { main().event([&] { main().KO1Click(); }); }},
      {"add --class 2 --attr 2 --note メモ --title b1 --subject '一行目\n二行目' --body 本文",
       [&] {
         list_class(2);
         main().K1Click();
         on_entry({-1, 1, "メモ", "b1", "一行目\r\n二行目", "本文"});
         click_grid(main().listing.row_count);
       }},
      {"add --class 2 --subject 二枚目",
       [&] {
         list_class(2);
         main().K1Click();
         on_entry({.subject = "二枚目"});
         click_grid(main().listing.row_count);
       }},
      // Class 3 is not the last of the chain: the card goes in the middle of the file's chain.
      {"add --class 3 --attr 3 --body 'a\nb'",
       [&] {
         list_class(3);
         main().K1Click();
         on_entry({.attr_item = 2, .body = "a\r\nb"});
         click_grid(main().listing.row_count);
       }},
      {"insert 1 --class 3 --note 前",
       [&] {
         list_class(3);
         main().K2Click();
         on_entry({.note = "前"});
         click_grid(1);
       }},
      {"insert 2 --class 2 --title z9 --attr 2",
       [&] {
         list_class(2);
         main().K2Click();
         on_entry({.attr_item = 1, .title = "z9"});
         click_grid(2);
       }},
      {"delete 3 4 --class 2",
       [&] {
         list_class(2);
         main().Delete1Click();
         click_grid(3);
         click_grid(4);
         main().event([&] { main().KX1Click(); });
       }},
      {"class add 追加",
       [&] {
         main().K1Click();
         click_class(0);
         name_class(11, "11.追加");
       }},
      {"class insert 2 挿入",
       [&] {
         main().K2Click();
         click_class(1);
         name_class(2, "2.挿入");
       }},
      // Row 2 of class 3 (the card of class 2 added first) changes class and attribute and
      // keeps every text not given.
      {"modify 2 --class 3 --set-class 5 --set-attr 1 --body 変更",
       [&] {
         list_class(3);
         main().K3Click();
         on_entry({.class_item = 4, .attr_item = 0, .body = "変更"});
         click_grid(2);
       }},
      {"class delete 6 7",
       [&] {
         main().Delete1Click();
         select_classes(6, 7);
         main().event([&] { main().KX1Click(); });
       }},
  };

  start();
  ASSERT_EQ(mkdir("tool", 0755), 0);
  for (const Step& step : script) {
    const testing_support::ToolRun run = testing_support::run_tool(MOGURA_EXE, "-C tool " + step.args);
    ASSERT_EQ(run.code, 0) << step.args << ": " << run.err;
    step.forms();
    EXPECT_TRUE(host.io_errors.empty()) << step.args;
    EXPECT_EQ(read_file("tool/QA.QAF"), read_file(dir.file("QA.QAF"))) << step.args;
    EXPECT_EQ(read_file("tool/QA.CTL"), read_file(dir.file("QA.CTL"))) << step.args;
  }
  // The script did change the file: 10 start records, 5 cards made and 2 deleted, 2
  // classes made and 2 deleted, each with its start record alone.
  EXPECT_EQ(testing_support::run_tool(MOGURA_EXE, "-C tool count").out, "13\n");
}

}  // namespace

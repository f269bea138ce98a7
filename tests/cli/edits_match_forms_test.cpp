// The same edits made with mogura and through the form models leave the same bytes in
// QA.QAF and QA.CTL: the tool runs in a folder of its own beside the forms' folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "store/record_files.h"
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
  void on_entry(const Entry& e, bool copy = false) {
    host.on_modal["TForm2"].push_back([this, e, copy](host::ModalForm&) {
      ui::TForm2& dlg = forms->Form2;
      if (copy) dlg.Button3Click();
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

// The record numbers along the chain of a data file's bytes, header to end marker.
std::vector<std::int32_t> chain_of(const std::string& bytes) {
  std::vector<std::int32_t> chain;
  const auto total = static_cast<std::int32_t>(bytes.size() / store::kRecordSize);
  for (std::int32_t r = 0; r >= 0 && r < total && static_cast<std::int32_t>(chain.size()) <= total;) {
    chain.push_back(r);
    const store::QuizRecord rec =
        store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + r * store::kRecordSize);
    if (r != 0 && rec.kind == store::kEndMarker) break;
    r = rec.next;
  }
  return chain;
}

TEST_F(EditsMatchForms, AClassLongerThanTheGridTakesCardsAtItsEndAndAtAnyRow) {
  // Class 1 holds 5,200 cards, records 1 to 5200, card i with the subject "(そのi % 97)"
  // (Copy counts on two digits); the start records of classes 2 to 10 follow, then the
  // end marker.
  constexpr int kCards = 5200;
  std::vector<store::QuizRecord> rs{store_test::header()};
  for (int i = 1; i <= kCards; ++i) {
    rs.push_back(store_test::card(11, i + 1));
    rs.back().subject.assign(sj("(その") + std::to_string(i % 97) + ")");
  }
  for (int c = 2; c <= 10; ++c) rs.push_back(store_test::card(c * 10 + 1, static_cast<int>(rs.size()) + 1));
  rs.push_back(store_test::end_marker(static_cast<int>(rs.size())));
  const std::string bytes = store_test::file_bytes(rs);
  ASSERT_EQ(mkdir("tool", 0755), 0);
  testing_support::write_file("tool/QA.QAF", bytes);
  testing_support::write_file(dir.file("QA.QAF"), bytes);
  ASSERT_EQ(testing_support::run_tool(MOGURA_EXE, "-C tool count").out, "5209\n");

  struct Step {
    std::string args;
    std::function<void()> forms;
  };
  const std::vector<Step> script = {
      // Copy in the dialog reads the class's last card, "(その59)", which the grid does
      // not show (its last row shows "(その53)"), and its blank note and title key.
      {"add --class 1 --subject '(その60)' --note '          ' --title '      '",
       [&] {
         list_class(1);
         ASSERT_EQ(main().listing.row_count, 5000);
         main().K1Click();
         on_entry({}, true);
         click_grid(5000);
       }},
      {"insert 5000 --class 1 --subject 挿入",
       [&] {
         list_class(1);
         main().K2Click();
         on_entry({.subject = "挿入"});
         click_grid(5000);
       }},
      {"add --class 1 --subject 最後",
       [&] {
         list_class(1);
         main().K1Click();
         on_entry({.subject = "最後"});
         click_grid(1);
       }},
  };
  start();
  for (const Step& step : script) {
    const testing_support::ToolRun run = testing_support::run_tool(MOGURA_EXE, "-C tool " + step.args);
    ASSERT_EQ(run.code, 0) << step.args << ": " << run.err;
    step.forms();
    EXPECT_TRUE(host.io_errors.empty()) << step.args;
    EXPECT_TRUE(messages().empty()) << step.args;
    ASSERT_EQ(read_file("tool/QA.QAF"), read_file(dir.file("QA.QAF"))) << step.args;
  }
  // The two added cards (5210, then 5212) end class 1 in the order they came; the
  // inserted one (5211) stands before the card of row 5000.
  const std::vector<std::int32_t> chain = chain_of(read_file("tool/QA.QAF"));
  std::vector<std::int32_t> expected{0};
  for (int r = 1; r <= kCards; ++r) {
    if (r == 5000) expected.push_back(5211);
    expected.push_back(r);
  }
  for (const std::int32_t r : {5210, 5212, 5201, 5202, 5203, 5204, 5205, 5206, 5207, 5208, 5209, 5213}) {
    expected.push_back(r);
  }
  EXPECT_EQ(chain, expected);
  const testing_support::ToolRun checked = testing_support::run_tool(MOGURA_EXE, "-C tool check");
  EXPECT_NE(checked.out.find("読みとり順位エラー件数:     0\n不明なデータ件数:     0"), std::string::npos) << checked.out;
  const std::string listed = testing_support::run_tool(MOGURA_EXE, "-C tool list --class 1").out;
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 5000);
}

}  // namespace

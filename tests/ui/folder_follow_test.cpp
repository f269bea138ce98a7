// The window follows its folder: files changed behind the forms, as another program
// changes them, are read again as start-up reads them before the next event, and not
// while a box or dialog is open; the entry dialog's OK writes a card only where it still
// stands, and what was typed stays in the dialog otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/record_files.h"
#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::sj;
using testing_support::write_file;

class FollowFolder : public FormsTest {
 protected:
  // A new file's records, with `extra` more cards of class 2 (records 11 on) behind its
  // start record.
  static std::string data_file(int extra) {
    std::vector<store::QuizRecord> rs = store_test::new_file_records();
    rs.pop_back();  // the end marker
    for (int i = 0; i < extra; ++i) {
      rs.push_back(store_test::card(21, i == extra - 1 ? 3 : 12 + i));
      rs.back().subject.assign(sj("ｿﾄ"));
    }
    if (extra > 0) rs[2].next = 11;
    rs[10].next = 11 + extra;
    rs.push_back(store_test::end_marker(11 + extra));
    return store_test::file_bytes(rs);
  }
  // Another program's change: class 2 renamed, `extra` cards added to it.
  void change_behind(int extra) {
    write_file(dir.file("QA.CTL"), sj("1.\r\n2.外\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n10.\r\n"));
    write_file(dir.file("QA.QAF"), data_file(extra));
  }
  void SetUp() override {
    write_file(dir.file("QA.QAF"), data_file(0));
    start();
    program->follow_folder();
    main().showclick();
    click_class(1);
    ASSERT_EQ(main().listing.row_count, 1);
  }
  void tick() { main().event([&] { main().Timer1Timer(); }); }
  // OK in the entry dialog, as its view forwards it: an event inside the open dialog.
  void press_ok() { main().event([this] { forms->Form2.BitBtn1Click(); }); }
  void open_modify_dialog(const std::function<void(ui::TForm2&)>& meanwhile) {
    main().K3Click();
    host.on_modal["TForm2"].push_back([this, meanwhile](host::ModalForm&) { meanwhile(forms->Form2); });
    click_grid(1);
  }
};

TEST_F(FollowFolder, AChangeBehindTheWindowIsReadAndListedAgainAtTheNextEvent) {
  change_behind(2);
  tick();
  EXPECT_EQ(main().listing.row_count, 3);
  EXPECT_EQ(main().StringGrid1.cell(5, 3).substr(0, 2), sj("ｿﾄ"));
  EXPECT_EQ(main().Label3.caption, "    12");
  EXPECT_EQ(main().ListBox1.items()[1], sj("2.外"));
  EXPECT_EQ(main().edit_mode, ui::kShow);
  EXPECT_TRUE(host.io_errors.empty());
  // Nothing more changed: the next events read nothing again.
  host.busy_count = 0;
  tick();
  EXPECT_EQ(host.busy_count, 0);
}

TEST_F(FollowFolder, AGridClickOnRowsListedBeforeTheChangeIsDropped) {
  change_behind(1);
  click_grid(1);  // Show mode: would show the card of row 1 in a box
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(main().listing.row_count, 2);
  click_grid(2);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(FollowFolder, AChangeWhileABoxIsOpenIsReadOnceItHasClosed) {
  // With the timer running on while the box is open, and with nothing else happening.
  for (const bool ticks : {true, false}) {
    const int cards = ticks ? 1 : 2;
    host.while_box_shown.push_back([&] {
      change_behind(cards);
      if (ticks) tick();
      EXPECT_EQ(main().listing.row_count, cards) << "read again while the box is open";
    });
    click_grid(1);  // the card shown in a box
    EXPECT_EQ(main().listing.row_count, 1 + cards) << ticks;
    EXPECT_EQ(main().Label3.caption, ticks ? "    11" : "    12");
  }
}

TEST_F(FollowFolder, OurOwnEditsAreNotReadAgain) {
  main().K1Click();
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    forms->Form2.memo1.set_text(sj("自分"));
    press_ok();
  });
  host.busy_count = 0;
  click_grid(1);
  EXPECT_EQ(main().listing.row_count, 2);
  const int busy = host.busy_count;  // the relisting after the dialog
  tick();
  EXPECT_EQ(host.busy_count, busy);
  EXPECT_EQ(main().folder_reads, 0);
}

TEST_F(FollowFolder, TheEntryDialogKeepsWhatWasTypedAndWritesWhereTheCardStillStands) {
  // The other program adds a card behind the one being edited: the card still stands
  // where the dialog read it, and OK writes it there with its new link.
  open_modify_dialog([&](ui::TForm2& dlg) {
    dlg.memo1.set_text(sj("打った"));
    change_behind(1);
    tick();
    EXPECT_EQ(main().listing.row_count, 1) << "read again while the dialog is open";
    press_ok();
    EXPECT_TRUE(dlg.closed());
  });
  const std::string bytes = read_file(dir.file("QA.QAF"));
  const store::QuizRecord card =
      store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 2 * store::kRecordSize);
  EXPECT_EQ(card.subject.str().substr(0, 6), sj("打った"));
  EXPECT_EQ(card.next, 11);  // the other program's card follows
  EXPECT_EQ(main().ListBox1.items()[1], sj("2.外"));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(main().folder_reads, 1) << "read again once, at OK";
}

TEST_F(FollowFolder, TheEntryDialogWritesNothingWhereTheCardNoLongerStands) {
  std::string before_ok;
  open_modify_dialog([&](ui::TForm2& dlg) {
    dlg.memo1.set_text(sj("打った"));
    // Another program put a file whose record 2 is another card.
    std::string other = data_file(1);
    store::QuizRecord changed = store_test::card(21, 11);
    changed.subject.assign("other");
    const store::QuizRecord::Bytes b = changed.encoded();
    other.replace(2 * store::kRecordSize, store::kRecordSize, reinterpret_cast<const char*>(b.data()), b.size());
    write_file(dir.file("QA.QAF"), other);
    before_ok = other;
    press_ok();
    EXPECT_FALSE(dlg.closed());
    EXPECT_EQ(dlg.memo1.text(), sj("打った"));
    press_ok();  // again: still nowhere to write
    EXPECT_FALSE(dlg.closed());
  });
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before_ok);
  const std::vector<std::string> shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find(sj("入力した内容は書き込まれていません")), std::string::npos);
  EXPECT_EQ(main().listing.row_count, 2);
}

TEST_F(FollowFolder, AFileOpenedElsewhereIsFollowedThere) {
  ASSERT_EQ(mkdir(dir.file("other").c_str(), 0755), 0);
  write_file(dir.file("other/QA.QAF"), data_file(3));
  host.chosen_files.push_back(dir.file("other/QA.QAF"));
  main().event([&] { main().Open1Click(); });
  host.busy_count = 0;
  tick();
  EXPECT_EQ(host.busy_count, 0) << "the program's own choice read again";
  EXPECT_EQ(main().Label3.caption, "    13");
  write_file("QA.QAF", data_file(4));  // the working folder is the other one now
  tick();
  EXPECT_EQ(main().Label3.caption, "    14");
}

}  // namespace

/*
 * Drives the main window through its handlers on a scripted host and checks captions, grid cells,
 * menu states and the bytes of the files in a temporary folder. Answers to questions, chosen file
 * names and dialog scripts are queued on the host before the event that uses them, because boxes
 * and dialogs run inside that event. Messages pile up on the host until they are taken, so tests
 * drop the old ones before they count new ones. Files that start-up should read have to be written
 * before start(). Record numbers, counts and file sizes follow from the new-file layout: a header,
 * ten start records and an end marker.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "defs/presets.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "store/new_data_file.h"
#include "os/path_rule.h"
#include "store/record_files.h"
#include "support/forms_fixture.h"
#include "text/sjis.h"

namespace {

using testing_support::FormsTest;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::sj;
using testing_support::write_file;

// Grid cells show fields padded with blanks to their full width. Cutting trailing blanks lets a
// test compare with the plain text, and turns the cell of a blank card into an empty string.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Fixture for tests that need a data file or a class with several cards. Both helpers leave the
// window changed: the first has a file open and no messages waiting, the second ends in Add mode
// with class 1 listed.
class MainWindow : public FormsTest {
 protected:
  // A new data file with ten classes, then the program started on it.
  void start_on_new_file() {
    start();
    main().event([&] { main().KO1Click(); });
    // Drops whatever start-up and file creation showed, so a test's later message counts begin at
    // zero.
    host.take_messages();
  }
  // Lists class 1 and adds n blank cards at its end (each dialog ended with OK).
  void add_cards_to_class_1(int n) {
    // Show mode has to come first: in Add or Insert mode a click on the class list adds a class
    // instead of listing one.
    main().showclick();
    click_class(0);
    main().K1Click();
    for (int i = 0; i < n; ++i) {
      // One OK is queued per click, and before it, since the entry dialog opens and closes inside
      // click_grid.
      ok_next_entry();
      // The listing is redone after each dialog, so row_count grows by one and the next click
      // lands on the new last row: rows 1, 2, 3 and so on. On a new file, n cards give n + 1 rows,
      // with the start record in row 1.
      click_grid(main().listing.row_count);
    }
  }
};

// Start-up alone makes the class and preset lists; the ten class names and thirty presets are
// there although no data file is open and the count is 0.
TEST_F(MainWindow, StartsInShowModeWithoutADataFile) {
  start();
  EXPECT_EQ(main().edit_mode, ui::kShow);
  EXPECT_TRUE(main().Show1.checked);
  EXPECT_TRUE(main().SpeedButtons[6].down);
  EXPECT_EQ(main().Label3.caption, "     0");
  EXPECT_EQ(main().ListBox1.count(), 10);
  EXPECT_EQ(main().ListBox1.items()[9], "10.");
  EXPECT_TRUE(main().ListBox1.visible);
  EXPECT_FALSE(main().ListBox3.visible);
  EXPECT_EQ(main().ListBox3.count(), 30);
  EXPECT_EQ(main().width, 615);
  EXPECT_EQ(main().pixels_per_inch, 80);
  EXPECT_FALSE(main().splash_visible);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(main().SpeedButtons[3].hint, "DeleteSet");
}

TEST_F(MainWindow, NewFileListsTenClassesAndCountsTen) {
  start_on_new_file();
  // 12 records of 340 bytes: the header, ten start records and the end marker.
  EXPECT_EQ(read_file(dir.file("QA.QAF")).size(), 4080u);
  // The label leaves out the header and the end marker, so 12 records count as 10.
  EXPECT_EQ(main().Label3.caption, "    10");
  // click_class takes a list row from 0, while classes count from 1: row 2 is class 3. On a new
  // file its listing is the start record alone.
  click_class(2);
  EXPECT_EQ(main().listing.current_class, 3);
  EXPECT_EQ(main().listing.row_count, 1);
  EXPECT_EQ(main().StringGrid1.cell(0, 1), "   1");
  EXPECT_EQ(main().StringGrid1.cell(5, 1), sj("ｽﾀｰﾄ"));
  EXPECT_EQ(main().Label7.caption, "     1");
}

TEST_F(MainWindow, NewFileOverAnExistingOneAsksAndCancelKeepsIt) {
  start_on_new_file();
  const std::string before = read_file(dir.file("QA.QAF"));
  // The class list is changed as well, so that Cancel is seen to leave both files alone, not just
  // the data file.
  write_file(dir.file("QA.CTL"), "1.A\r\n");
  host.answers.push_back(host::Answer::Cancel);
  main().event([&] { main().KO1Click(); });
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, sj("データ新規作成"));
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
  EXPECT_EQ(read_file(dir.file("QA.CTL")), "1.A\r\n");
  EXPECT_TRUE(program->file.data_file_open);
}

// Cancel opens the damaged file again and walks it, and the window walks it once more:
// each walk's stop is told where it stopped, after the question, and nothing is written.
TEST_F(MainWindow, NewFileCancelledOverADamagedFileTellsEachWalksDamage) {
  std::vector<store::QuizRecord> records = store_test::new_file_records();
  // Record 7 now links to itself, so a walk along the chain cannot reach the end marker and stops
  // there. That is the 7 in both captions below.
  records[7].next = 7;
  write_file(dir.file("QA.QAF"), store_test::file_bytes(records));
  start();
  // Start-up opens the damaged file too; what it showed is dropped so that the three messages
  // below come from the cancelled New File.
  host.take_messages();
  const std::string before = read_file(dir.file("QA.QAF"));
  host.answers.push_back(host::Answer::Cancel);
  main().event([&] { main().KO1Click(); });
  const std::vector<host::ScriptedHost::Message> shown = host.take_messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, sj("データ新規作成"));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(shown[i].text, sj("ﾃﾞｰﾀ保管が異常です。終了します")) << i;
    EXPECT_EQ(shown[i].caption, "   7") << i;
  }
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
}

// A session that changed no width leaves the data file as it was: no write at close.
TEST_F(MainWindow, ClosingWritesTheColumnWidthsOnlyWhenTheyChanged) {
  start_on_new_file();
  click_class(0);
  const std::string before = read_file(dir.file("QA.QAF"));
  // Equal bytes would not reveal a rewrite with the same content, so the modification time is
  // compared as well, down to the nanosecond.
  struct stat was {};
  ASSERT_EQ(::stat(dir.file("QA.QAF").c_str(), &was), 0);
  restart();  // the start widths, as a new file has no saved ones
  main().StringGrid1.col_widths[3] = 160;
  // Width 1 is what a new file starts with for this column, so the widths at close equal those at
  // start even though one of them moved in between.
  main().StringGrid1.col_widths[3] = 1;  // shown and hidden again
  restart();
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
  struct stat now {};
  ASSERT_EQ(::stat(dir.file("QA.QAF").c_str(), &now), 0);
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  // The subject column starts at 1024, so 300 is a real change and closing has to write it.
  main().StringGrid1.col_widths[5] = 300;
  restart();
  EXPECT_NE(read_file(dir.file("QA.QAF")), before);
}

TEST_F(MainWindow, ColumnWidthsSavedAtCloseComeBack) {
  start_on_new_file();
  // Width 1 stands for a hidden column. After the restart the show flags are derived from the
  // widths: columns 1 and 3 come back hidden, column 4 with its width of 90 comes back shown,
  // although it is hidden on a new file.
  main().StringGrid1.col_widths = {50, 1, 70, 1, 90, 300};
  restart();
  EXPECT_EQ(main().StringGrid1.col_widths, (std::array<int, 6>{50, 1, 70, 1, 90, 300}));
  EXPECT_EQ(main().columns.show_class, 0);
  EXPECT_EQ(main().columns.show_title, 0);
  EXPECT_EQ(main().columns.show_note, 1);
  EXPECT_FALSE(main().ClassC1.checked);
  EXPECT_TRUE(main().Noten1.checked);
}

TEST_F(MainWindow, SelectItemsHideAndShowColumns) {
  start_on_new_file();
  EXPECT_EQ(main().StringGrid1.col_widths, (std::array<int, 6>{32, 1, 64, 1, 1, 1024}));
  // A width set by hand is not remembered over hiding: 200 becomes 1 when hidden and 1024, the
  // column's standard width, when shown again. The class column likewise comes up at its own
  // standard width of 160.
  main().StringGrid1.col_widths[5] = 200;
  main().SubjectS1Click();
  EXPECT_EQ(main().StringGrid1.col_widths[5], 1);
  EXPECT_FALSE(main().SubjectS1.checked);
  main().SubjectS1Click();
  EXPECT_EQ(main().StringGrid1.col_widths[5], 1024);
  main().ClassC1Click();
  EXPECT_EQ(main().StringGrid1.col_widths[1], 160);
  EXPECT_EQ(main().columns.show_class, 1);
}

TEST_F(MainWindow, ResizeKeepsTheGridInsideTheWindow) {
  start();
  main().width = 600;
  main().height = 450;
  // At this size the grid is 25 narrower and 200 lower than the window: 600 gives 575 and 450
  // gives 250.
  main().FormResize();
  EXPECT_EQ(main().StringGrid1.width, 575);
  EXPECT_EQ(main().StringGrid1.height, 250);
}

TEST_F(MainWindow, AddAndInsertAreRefusedWithSearchTextOrPresetList) {
  start();
  main().Edit3.text = "x";
  main().SpeedButton1Click();
  EXPECT_EQ(main().edit_mode, ui::kShow);
  EXPECT_TRUE(main().SpeedButtons[1].down);  // the pressed button shows down all the same
  // The search text goes first, so that the preset list alone is the reason Insert is refused
  // next.
  main().Edit3.text.clear();
  main().K2M1Click();
  main().K2Click();
  EXPECT_EQ(main().edit_mode, ui::kShow);
  // The same item switches the preset list off again, after which Insert is accepted.
  main().K2M1Click();
  main().K2Click();
  EXPECT_EQ(main().edit_mode, ui::kInsert);
  // Modes exclude each other: entering Modify from Insert has to clear the checks of the other
  // five items tested here and press its own button.
  main().K3Click();
  EXPECT_TRUE(main().K3.checked);
  EXPECT_FALSE(main().K1.checked || main().K2.checked || main().Delete1.checked || main().Show1.checked ||
               main().KX1.checked);
  EXPECT_TRUE(main().SpeedButtons[5].down);
}

TEST_F(MainWindow, DelSetMarksARowRange) {
  start_on_new_file();
  // Eight cards in class 1 so that rows 1 to 8 are listed.
  add_cards_to_class_1(7);
  main().showclick();
  click_class(0);
  ASSERT_EQ(main().listing.row_count, 8);
  host.take_messages();
  main().Delete1Click();
  // Row 1 is the class's start record, which cannot be marked, so this click says nothing and sets
  // no end of a range.
  click_grid(1);
  EXPECT_TRUE(messages().empty());
  click_grid(7);
  EXPECT_EQ(messages(), std::vector<std::string>{"   7" + sj("番目から削除します。")});
  // Two clicks make a range whichever comes first: 7 then 4 gives 4 to 7, with the lower row named
  // first.
  click_grid(4);
  EXPECT_EQ(messages(), std::vector<std::string>{"   4" + sj("番目から") + "   7" + sj("番目まで削除します。")});
  for (int r = 4; r <= 7; ++r) EXPECT_EQ(main().StringGrid1.cell(0, r), "----");
  // With a mark set, a click on row 1 counts as row 2, which keeps the start record out of the
  // range. Row 4 becomes the other end, so the range is now 2 to 4 and row 5 gets its number back.
  click_grid(1);
  EXPECT_EQ(messages(), std::vector<std::string>{"   2" + sj("番目から") + "   4" + sj("番目まで削除します。")});
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(main().StringGrid1.cell(0, r), "----");
  EXPECT_EQ(main().StringGrid1.cell(0, 5), "   5");
  // Leaving DelSet and clicking the grid puts the numbers back.
  main().showclick();
  // With Keyselect on, a grid click opens no card box, yet it still restores the row numbers and
  // clears the marked range.
  main().KK1Click();
  click_grid(3);
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(main().StringGrid1.cell(0, r), text::right_aligned(r, 4));
  EXPECT_EQ(main().delset_first, 0);
}

TEST_F(MainWindow, DeleteARowRangeCompactsAndRelists) {
  start_on_new_file();
  // Three cards bring the file to 15 records and class 1 to four rows, the start record included.
  add_cards_to_class_1(3);
  main().showclick();
  click_class(0);
  ASSERT_EQ(main().listing.row_count, 4);
  main().Delete1Click();
  click_grid(2);
  click_grid(3);
  host.take_messages();
  // Delete asks first; Cancel deletes nothing and keeps the marks.
  const std::string before = read_file(dir.file("QA.QAF"));
  // The answer applies to one question. The second Delete below has none queued and is answered
  // with OK.
  host.answers.push_back(host::Answer::Cancel);
  main().event([&] { main().KX1Click(); });
  const std::vector<host::ScriptedHost::Message> asked = host.take_messages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "   2" + sj("番目から") + "   3" + sj("番目までを削除してよろしいですか"));
  EXPECT_EQ(asked[0].buttons, host::Buttons::OkCancel);
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
  EXPECT_EQ(main().listing.row_count, 4);
  EXPECT_EQ(main().StringGrid1.cell(0, 3), "----");
  main().event([&] { main().KX1Click(); });  // OK
  EXPECT_EQ(main().listing.row_count, 2);
  // Deleting does not leave DelSet mode, so another range could be marked at once.
  EXPECT_EQ(main().edit_mode, ui::kDelSet);
  EXPECT_EQ(main().Label3.caption, "    11");
  // 15 records less the two deleted leave 13, and the file shrinks to match. The check that
  // follows shows that the links were renumbered along with the records.
  EXPECT_EQ(read_file(dir.file("QA.QAF")).size(), 13u * 340u);
  const store::CheckCounts c = store::check_data_file(program->file);
  EXPECT_EQ(c.order_errors, 0);
  EXPECT_EQ(c.unknown, 0);
}

TEST_F(MainWindow, AddWithNothingListedDoesNothing) {
  start_on_new_file();
  // No class has been clicked, so there is no listed row to add behind; the click must neither
  // open the dialog nor grow the file from its 4080 bytes.
  main().K1Click();
  click_grid(1);
  EXPECT_EQ(read_file(dir.file("QA.QAF")).size(), 4080u);
  EXPECT_TRUE(host.modal_forms.empty());
}

TEST_F(MainWindow, ModifyOpensTheEntryDialogOnTheRowsCardAndOkWritesIt) {
  start_on_new_file();
  click_class(1);
  main().K3Click();
  // The script runs while the dialog is open, so what the dialog was filled with can be checked
  // only in here. It has to be registered before the click that opens it.
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    ui::TForm2& dlg = forms->Form2;
    EXPECT_EQ(dlg.Label7.caption, sj("編集できます:") + "2.");
    EXPECT_EQ(dlg.memo1.text(), sj("ｽﾀｰﾄ"));
    dlg.memo1.set_text("Hello\r\nWorld");
    // The field holds six characters, so the nine typed are stored as b12345.
    dlg.Edit4.text = "b12345678";
    dlg.ComboBox1.text = "edited by hand";  // only a picked item changes the class
    dlg.BitBtn1Click();
  });
  click_grid(1);
  EXPECT_EQ(host.modal_forms, std::vector<std::string>{"TForm2"});
  // In a new file the start record of class 2 is record 2, which is the card in row 1 of this
  // listing.
  program->file.read_record(2);
  EXPECT_EQ(program->file.record_buffer.subject.str(), "Hello\r\nWorld");
  EXPECT_EQ(program->file.record_buffer.title_key.str(), "b12345");
  // The code joins class and attribute: 21 is class 2, attribute 1. Had the text typed into
  // ComboBox1 counted, the class would have been affected.
  EXPECT_EQ(program->file.record_buffer.code, 21);
  EXPECT_EQ(main().StringGrid1.cell(5, 1), "Hello\r\nWorld") << "the grid shows what OK wrote";
}

TEST_F(MainWindow, PresetsRunThroughTheSearchControls) {
  start_on_new_file();
  auto& d = program->defs;
  // List row 0 belongs to preset_lines[1], row 1 to preset_lines[2] and so on. In the two lines
  // written out below, the first field is a keyword, the seventh chooses AND with 1 and OR with 0,
  // and the last is the class, where an empty field gives class 0.
  d.preset_lines[1] = defs::kDefaultPresetLine;
  d.preset_lines[2] = std::string(50, ' ');
  d.preset_lines[3] = ",,1,1,1,0,0,3";
  d.preset_lines[4] = sj("ｽﾀｰﾄ") + ",,1,1,1,0,1,";
  main().K2M1Click();
  main().Edit3.text.clear();
  struct Case {
    int row;
    int rows;  // listed
    bool and_mode;
    int current_class;
  };
  // Row 2 asks for class 3 and finds its start record alone. Row 3 gives a keyword and no class,
  // so it finds the start records of all ten classes, in AND mode.
  const Case cases[] = {{0, 0, false, 1}, {1, 0, false, 0}, {2, 1, false, 3}, {3, 10, true, 0}};
  for (const Case& c : cases) {
    // Taken in each round, so the check for the not-found message sees this preset's messages
    // alone.
    host.take_messages();
    main().ListBox3.item_index = c.row;
    main().event([&] { main().ListBox3Click(); });
    EXPECT_EQ(main().listing.row_count, c.rows) << c.row;
    EXPECT_EQ(main().prog.search.and_or_mode == 1, c.and_mode) << c.row;
    EXPECT_EQ(main().radiobutton.checked, c.and_mode) << c.row;
    EXPECT_EQ(main().listing.current_class, c.current_class) << c.row;
    if (c.rows == 0) {
      EXPECT_EQ(messages(), std::vector<std::string>{sj("ﾃﾞｰﾀが見つかりません")});
    }
  }
  EXPECT_FALSE(main().CheckBox4.checked);
  // Switching the preset list off selects OR again.
  main().K2M1Click();
  // 1 is AND and 2 is OR. The last preset left AND on, so this shows that closing the list resets
  // it.
  EXPECT_EQ(main().prog.search.and_or_mode, 2);
  EXPECT_TRUE(main().RadioButton2.checked);
  EXPECT_TRUE(main().ListBox1.visible);
}

TEST_F(MainWindow, KeyselectStopsClassClicksButNotKeys) {
  start_on_new_file();
  main().KK1Click();
  EXPECT_TRUE(main().KK1.checked);
  // The click still moves the current item to row 4 but lists nothing. The key press then lists
  // the class of that item, class 5.
  click_class(4);
  EXPECT_EQ(main().listing.row_count, 0);
  main().event([&] { main().ListBox1KeyPress(); });
  EXPECT_EQ(main().listing.current_class, 5);
  EXPECT_EQ(main().listing.row_count, 1);
  host.take_messages();
  click_grid(1);
  EXPECT_TRUE(host.messages.empty());
  main().event([&] { main().StringGrid1KeyPress(); });
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(MainWindow, DataFileCheckShowsFourMessages) {
  start_on_new_file();
  main().event([&] { main().DatabaseD1Click(); });
  const auto shown = host.take_messages();
  ASSERT_EQ(shown.size(), 4u);
  // This count takes in the header and the end marker, so a new file gives 12 here against 10 in
  // the window's label.
  EXPECT_EQ(shown[0].text, sj("データファイルは存在しています。件数:") + "    12");
  EXPECT_EQ(shown[3].caption, sj("データファイルのチェック"));
}

TEST_F(MainWindow, CheckWithoutADataFileShowsTheStandardErrorBox) {
  start();
  main().event([&] { main().DatabaseD1Click(); });
  EXPECT_EQ(host.io_errors, std::vector<std::string>{"I/O " + sj("ｴﾗｰ") + " (103)"});
}

TEST_F(MainWindow, StatusPicturesFollowTheTimer) {
  start();
  // Two pictures take turns, so a third tick is needed to see the first one come back.
  std::vector<std::string> drawn;
  for (int i = 0; i < 3; ++i) {
    main().Timer1Timer();
    drawn.push_back(main().picture_to_draw);
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"BM4.BMP", "BM3.BMP", "BM4.BMP"}));
  EXPECT_EQ(main().Timer1.interval, 200);
}

TEST_F(MainWindow, GridClicksThatStopAtOnceLeaveTheCountLabel) {
  start_on_new_file();
  click_class(0);
  struct Case {
    const char* what;
    void (ui::TForm1::*mode)();
    std::string edit1, edit2;
    int row_count;  // set before the click
    bool refreshed;
  };
  // The first two cases stop before the count is refreshed, because a keyword box holds text. The
  // other two get as far as refreshing it although nothing is added or shown.
  const Case cases[] = {
      {"Add, text in Edit1", &ui::TForm1::K1Click, "x", "", 1, false},
      {"Insert, text in Edit2", &ui::TForm1::K2Click, "", "y", 1, false},
      {"Add, nothing listed", &ui::TForm1::K1Click, "", "", 0, true},
      {"Show", &ui::TForm1::Show1Click, "x", "", 1, true},
  };
  for (const Case& c : cases) {
    // Text left by the round before would make Add or Insert refuse to start: the x of the first
    // case would block Insert in the second. For the same reason this case's text is set after its
    // mode.
    main().Edit1.text.clear();
    main().Edit2.text.clear();
    (main().*c.mode)();
    main().Edit1.text = c.edit1;  // typed after the mode was entered
    main().Edit2.text = c.edit2;
    // Set by hand so that a case can claim a listed row, or none, without a real listing.
    main().listing.row_count = c.row_count;
    // A text the window would not produce itself, so it survives exactly when the click left the
    // label alone.
    main().Label3.caption = "stale";
    main().KK1.checked = false;
    main().keyselect = 1;  // Show: the click shows nothing, then the count
    click_grid(1);
    main().keyselect = 0;
    EXPECT_EQ(main().Label3.caption, c.refreshed ? "    10" : "stale") << c.what;
  }
  EXPECT_TRUE(host.modal_forms.empty());
  EXPECT_EQ(read_file(dir.file("QA.QAF")).size(), 4080u);
}

TEST_F(MainWindow, AddingAClassCountsItsStartRecord) {
  start_on_new_file();
  main().K1Click();
  // The clicked row does not matter in Add mode: the new class goes to the end as number 11. It
  // brings its own start record, which raises the count from 10 to 11, and the window returns to
  // Show mode.
  click_class(3);
  EXPECT_EQ(messages(), (std::vector<std::string>{sj("クラスの最後に新しいクラスを追加します"),
                                                  sj("クラスが追加されました")}));
  EXPECT_EQ(main().Label3.caption, "    11");
  EXPECT_EQ(main().ListBox1.count(), 11);
  EXPECT_EQ(main().edit_mode, ui::kShow);
}

TEST_F(MainWindow, InsertingAClassListsTheNewClassAtTheClickedPlace) {
  start_on_new_file();
  main().K2Click();
  click_class(2);
  // The class list is reloaded, but the current item stays on the clicked row, which is
  // now the new class 3 with its start record alone.
  EXPECT_EQ(messages(), (std::vector<std::string>{sj("選択したクラスの位置に新しいクラスを追加します"),
                                                  sj("クラスが挿入されました")}));
  EXPECT_EQ(main().edit_mode, ui::kShow);
  EXPECT_EQ(main().ListBox1.count(), 11);
  EXPECT_EQ(main().ListBox1.items()[2], "3.");
  EXPECT_EQ(main().ListBox1.items()[3], "4.");
  EXPECT_EQ(main().listing.current_class, 3);
  EXPECT_EQ(main().Label1.caption, "3.");
  ASSERT_EQ(main().listing.row_count, 1);
  // The start record of an inserted class has a blank subject, 128 spaces, unlike those that come
  // with a new file.
  EXPECT_EQ(main().StringGrid1.cell(5, 1), std::string(128, ' '));
  EXPECT_EQ(main().Label3.caption, "    11");
}

// Cards hidden from a listing stay in the chain when a card is inserted among them.
TEST_F(MainWindow, InsertingInAListingThatHidesCardsKeepsThem) {
  using store_test::card;
  // The ten start records; class 1 goes on with 12 (attribute 2), 13 and 11, then class 2.
  std::vector<store::QuizRecord> rs = store_test::new_file_records();
  // The chain of class 1 becomes 1, 12, 13, 11 and then 2, the start of class 2. Record 11 takes
  // the old end marker's place, so record 10 has to link to the new marker at 14.
  rs[1].next = 12;
  rs[10].next = 14;
  rs[11] = card(11, 2);
  rs[11].subject.assign("eleven");
  rs.push_back(card(12, 13));
  rs.back().subject.assign("hidden");
  rs.push_back(card(11, 11));
  rs.back().subject.assign("shown");
  rs.push_back(store_test::end_marker(14));
  testing_support::write_file(dir.file("QA.QAF"), store_test::file_bytes(rs));
  start();
  ASSERT_EQ(main().Label3.caption, "    13");
  // The state is set before the handler is called, since the handler carries it over into the
  // search. Attribute 2 is now off, which hides record 12 and leaves rows for records 1, 13 and
  // 11.
  main().CheckBox2.checked = false;
  main().CheckBox2Click();
  click_class(0);
  ASSERT_EQ(main().listing.row_count, 3);
  ASSERT_EQ(trimmed(main().StringGrid1.cell(5, 2)), "shown");
  main().K2Click();
  ok_next_entry();
  // Row 2 shows record 13, but the card before it in the chain is the hidden 12. Linking the new
  // card straight to the clicked row's record would drop 12 from the chain, so it goes in directly
  // behind record 1.
  click_grid(2);
  EXPECT_EQ(host.modal_forms, std::vector<std::string>{"TForm2"});
  EXPECT_EQ(main().Label3.caption, "    14");
  main().CheckBox2.checked = true;
  main().CheckBox2Click();
  main().showclick();
  click_class(0);
  std::vector<std::string> subjects;
  for (int r = 1; r <= main().listing.row_count; ++r) subjects.push_back(trimmed(main().StringGrid1.cell(5, r)));
  // The new card follows the card of the row above; the hidden card is still listed.
  EXPECT_EQ(subjects, (std::vector<std::string>{sj("ｽﾀｰﾄ"), "", "hidden", "shown", "eleven"}));
  const store::CheckCounts c = store::check_data_file(program->file);
  // The 15 records written above plus the new card. An equal chain length means that no record has
  // fallen out of the chain.
  EXPECT_EQ(c.physical, 16);
  EXPECT_EQ(c.chain_length, 16);
}

TEST_F(MainWindow, AnotherDataFileForgetsTheRowsOfTheOldOne) {
  start_on_new_file();
  ASSERT_EQ(::mkdir(dir.file("other").c_str(), 0755), 0);
  // Copied before the cards are added: the open file grows to 19 records while the copy keeps 12,
  // so rows listed from the one do not fit the other.
  const std::string fresh = read_file(dir.file("QA.QAF"));
  testing_support::write_file(dir.file("other/QA.QAF"), fresh);
  add_cards_to_class_1(7);
  main().showclick();
  click_class(0);
  ASSERT_EQ(main().listing.row_count, 8);
  main().Delete1Click();
  click_grid(3);
  click_grid(8);
  host.chosen_files.push_back(dir.file("other/QA.QAF"));
  main().event([&] { main().Open1Click(); });
  EXPECT_EQ(main().listing.row_count, 0);
  // A grid with nothing listed keeps two rows, the titles and one blank row.
  EXPECT_EQ(main().StringGrid1.row_count(), 2);
  EXPECT_EQ(main().StringGrid1.cell(5, 1), "");
  EXPECT_EQ(main().Label7.caption, "     0");
  EXPECT_EQ(main().delset_first, 0);
  // Neither the marked range nor a modify click reaches a record of the new file.
  const std::size_t dialogs = host.modal_forms.size();
  main().event([&] { main().KX1Click(); });
  main().K3Click();
  click_grid(1);
  EXPECT_EQ(host.modal_forms.size(), dialogs);
  EXPECT_TRUE(host.io_errors.empty());
  EXPECT_EQ(read_file(dir.file("other/QA.QAF")), fresh);
}

TEST_F(MainWindow, AnImportForgetsTheRowsOfTheReplacedFile) {
  start_on_new_file();
  add_cards_to_class_1(3);
  main().showclick();
  click_class(0);
  ASSERT_EQ(main().listing.row_count, 4);
  // Each line becomes one card and no start records are added, so the count falls to 2.
  write_file(dir.file("in.csv"), "2, 1,1,,,one,\r\n2, 1,1,,,two,\r\n");
  host.chosen_files.push_back(dir.file("in.csv"));
  // Adding the cards has already opened dialogs, so the test compares with this number instead of
  // expecting none.
  const std::size_t dialogs = host.modal_forms.size();
  main().event([&] { main().I1Click(); });
  EXPECT_EQ(main().Label3.caption, "     2");
  EXPECT_EQ(main().listing.row_count, 0);
  EXPECT_EQ(main().StringGrid1.row_count(), 2);
  main().K3Click();
  // Row 3 was a card before the import; a click there must not open the dialog on a record of the
  // new file.
  click_grid(3);
  EXPECT_EQ(host.modal_forms.size(), dialogs);
}

TEST_F(MainWindow, ImportAndExportAskBeforeReplacingAndImportTellsItsCount) {
  start_on_new_file();
  write_file(dir.file("in.csv"), "2, 1,1,,,one,\r\n2, 1,1,,,two,\r\n");
  messages();
  const std::string qaf = read_file(dir.file("QA.QAF"));
  // Cancel on the question: no dialog, QA.QAF as it was.
  host.answers.push_back(host::Answer::Cancel);
  main().event([&] { main().I1Click(); });
  EXPECT_EQ(messages(), std::vector<std::string>{sj("すでにQA.QAFがあります.新しく新規に作成します.")});
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(read_file(dir.file("QA.QAF")), qaf);
  // OK: the dialog, then the count, and the cursor back.
  host.chosen_files.push_back(dir.file("in.csv"));
  main().event([&] { main().I1Click(); });
  EXPECT_EQ(messages(), (std::vector<std::string>{sj("すでにQA.QAFがあります.新しく新規に作成します."), "2"}));
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.cursor, host::Cursor::Default);
  EXPECT_EQ(main().Label3.caption, "     2");

  // An existing QA.CSV is what makes Export ask.
  write_file(dir.file("QA.CSV"), "old\r\n");
  host.answers.push_back(host::Answer::Cancel);
  main().event([&] { main().E1Click(); });
  EXPECT_EQ(messages(), std::vector<std::string>{sj("すでにQA.CSVがあります.新しく新規に作成します.")});
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(read_file(dir.file("QA.CSV")), "old\r\n");
  host.chosen_files.push_back(dir.file("QA.QAF"));
  main().event([&] { main().E1Click(); });
  EXPECT_EQ(messages(), (std::vector<std::string>{sj("すでにQA.CSVがあります.新しく新規に作成します."),
                                                  sj("2件のｶｰﾄﾞを書き出しました: ") + dir.file("QA.CSV")}));
  // Export writes the empty fields at full width: ten blanks for the fourth, six for the fifth and
  // the seventh. The subject is written without padding, so the lines are not the ones imported.
  const std::string blank10(10, ' '), blank6(6, ' ');
  EXPECT_EQ(read_file(dir.file("QA.CSV")), "2, 1,1," + blank10 + "," + blank6 + ",one," + blank6 + "\r\n2, 1,1," + blank10 +
                                               "," + blank6 + ",two," + blank6 + "\r\n");
}

// Export of a file of another kind stops at its header: the stop is told, the cursor comes
// back, and the window goes on as after any export that closed the data file: the rows
// it listed are forgotten.
TEST_F(MainWindow, ExportOfAFileOfAnotherKindTellsItAndForgetsTheListing) {
  start_on_new_file();
  click_class(2);
  ASSERT_EQ(main().listing.row_count, 1);
  host.take_messages();
  // As long as one whole record, so the file is refused for what its header holds and not for
  // being too short.
  write_file(dir.file("other.qaf"), std::string(340, '\x05'));
  host.chosen_files.push_back(dir.file("other.qaf"));
  main().event([&] { main().E1Click(); });
  EXPECT_EQ(messages(), std::vector<std::string>{sj("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します")});
  EXPECT_EQ(host.cursor, host::Cursor::Default);
  EXPECT_EQ(main().listing.row_count, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("QA.CSV")));
}

TEST_F(MainWindow, APresetWithoutADataFileOnlyResetsTheSearch) {
  start();
  // Search mode, attribute box and class are all moved off their start values first, so that the
  // reset can be seen. The texts are there to show that the preset leaves them.
  main().Edit1.text = "kept";
  main().Edit3.text = "note";
  main().radiobutton.checked = true;
  main().radiobuttonClick();
  main().CheckBox1.checked = false;
  main().CheckBox1Click();
  main().listing.current_class = 4;
  main().K2M1Click();
  // Set again after the list is switched on, so the check at the end concerns the preset click
  // alone.
  main().Edit1.text = "kept";
  main().ListBox3.item_index = 0;
  main().event([&] { main().ListBox3Click(); });
  EXPECT_EQ(main().prog.search.and_or_mode, 2);
  EXPECT_TRUE(main().RadioButton2.checked);
  EXPECT_FALSE(main().radiobutton.checked);
  EXPECT_TRUE(main().CheckBox1.checked);
  EXPECT_EQ(main().prog.search.search_attr1, 1);
  EXPECT_EQ(main().listing.current_class, 0);
  EXPECT_EQ(main().Edit1.text, "kept");
  EXPECT_EQ(main().Edit3.text, "note");
  EXPECT_EQ(host.cursor, host::Cursor::Default);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(MainWindow, EnterInAKeywordBoxListsTheCurrentClassInShowModeOnly) {
  start_on_new_file();
  click_class(1);
  main().Edit1.text = "zz";
  main().event([&] { main().KeywordEnter(); });
  EXPECT_EQ(messages(), std::vector<std::string>{sj("ﾃﾞｰﾀが見つかりません")});
  main().Edit1.text = sj("ｽﾀｰﾄ");
  main().event([&] { main().KeywordEnter(); });
  const int listed = main().listing.row_count;
  EXPECT_GT(listed, 0);
  // Kept before the click below lists the class again, to show that Enter and a click give the
  // same rows.
  const std::vector<std::string> rows = {main().StringGrid1.cell(5, 1), main().StringGrid1.cell(1, listed)};
  click_class(1);  // as the click lists
  EXPECT_EQ(main().listing.row_count, listed);
  EXPECT_EQ(rows, (std::vector<std::string>{main().StringGrid1.cell(5, 1), main().StringGrid1.cell(1, listed)}));
  // In the other modes a click on the class list edits classes: Enter leaves them alone.
  const std::string classes = read_file(dir.file("QA.CTL"));
  // Add and Insert refuse to start while a search box holds text; the window would stay in Show
  // mode and Enter would list.
  main().Edit1.text.clear();
  for (auto mode : {&ui::TForm1::K1Click, &ui::TForm1::K2Click, &ui::TForm1::Delete1Click, &ui::TForm1::K3Click}) {
    main().event([&] { (main().*mode)(); });
    main().event([&] { main().KeywordEnter(); });
  }
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(read_file(dir.file("QA.CTL")), classes);
  // In Delete mode a class click would mark a class; 0 means that Enter marked none.
  EXPECT_EQ(main().class_del_first, 0);
}

TEST_F(MainWindow, MenuItemsThatDoNothingInTheModeAreDisabled) {
  start_on_new_file();
  struct Case {
    void (ui::TForm1::*mode)();
    bool define, del;
  };
  const Case cases[] = {{&ui::TForm1::Show1Click, false, false},
                        {&ui::TForm1::K1Click, false, false},
                        {&ui::TForm1::K2Click, false, false},
                        {&ui::TForm1::Delete1Click, false, true},
                        {&ui::TForm1::K3Click, true, false}};
  // Checked before any mode is chosen, as the window starts in Show mode.
  EXPECT_FALSE(main().KS1.enabled);
  for (const Case& c : cases) {
    main().event([&] { (main().*c.mode)(); });
    SCOPED_TRACE(main().edit_mode);
    EXPECT_EQ(main().KS1.enabled, c.define);
    EXPECT_EQ(main().KX1.enabled, c.del);
  }
  // The preset list in the class list's place refuses Add and Insert.
  main().event([&] { main().K2M1Click(); });
  EXPECT_FALSE(main().K1.enabled || main().K2.enabled);
  main().event([&] { main().K2M1Click(); });
  EXPECT_TRUE(main().K1.enabled && main().K2.enabled);
  // So does text in any search box, as the modes' clicks do.
  for (ui::Edit* box : {&main().Edit1, &main().Edit2, &main().Edit3}) {
    box->text = "x";
    // Setting the text runs no handler. The menu states are worked out again with each event, so
    // an empty one is enough to bring them up to date.
    main().event([] {});
    EXPECT_FALSE(main().K1.enabled || main().K2.enabled);
    box->text.clear();
    main().event([] {});
    EXPECT_TRUE(main().K1.enabled && main().K2.enabled);
  }
}

TEST_F(MainWindow, ExportSaysWhereItWroteAndHowManyCards) {
  start_on_new_file();
  host.chosen_files.push_back(dir.file("QA.QAF"));
  main().event([&] { main().E1Click(); });
  const std::vector<host::ScriptedHost::Message> shown = host.take_messages();
  ASSERT_EQ(shown.size(), 1u);
  // The start records are exported as cards, so a new file gives 10; the header and the end marker
  // are not counted.
  EXPECT_EQ(shown[0].text, "10" + sj("件のｶｰﾄﾞを書き出しました: ") + dir.file("QA.CSV"));
  // A cancelled export over the file says nothing.
  host.answers.push_back(host::Answer::Cancel);
  main().event([&] { main().E1Click(); });
  EXPECT_EQ(messages(), std::vector<std::string>{sj("すでにQA.CSVがあります.新しく新規に作成します.")});
}

}  // namespace

namespace {

// The window's edits clear what a killed index maker left in the cache, as mogura's
// writes do: a temporary that nobody holds goes, a file of another name stays.
TEST_F(MainWindow, AnEditRemovesTheIndexMakersLeftoverTemporaries) {
  const std::string cache = dir.file("cache");
  const char* was = std::getenv("XDG_CACHE_HOME");
  // Puts the variable back when the test ends, also when a failed ASSERT returns early, so later
  // tests see the environment they started with. The old value is copied because setenv may
  // invalidate the pointer that getenv returned.
  struct Reset {
    bool had;
    std::string saved;
    ~Reset() { had ? setenv("XDG_CACHE_HOME", saved.c_str(), 1) : unsetenv("XDG_CACHE_HOME"); }
  } reset{was != nullptr, was ? was : ""};
  // Set before the program starts, so it does not matter when the program reads the variable.
  ASSERT_EQ(setenv("XDG_CACHE_HOME", cache.c_str(), 1), 0);
  start_on_new_file();
  ASSERT_EQ(mkdir(cache.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((cache + "/mogura").c_str(), 0755), 0);
  // The first name is the second with a random part and .tmp added; that ending is what marks it
  // as a temporary.
  const std::string left = cache + "/mogura/1-2.idx.a1B2c3.tmp", other = cache + "/mogura/1-2.idx";
  write_file(left, "half an index");
  write_file(other, "an index");
  click_class(0);
  main().K3Click();
  host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
    forms->Form2.memo1.set_text("changed");
    main().event([&] { forms->Form2.BitBtn1Click(); });
  });
  click_grid(1);
  EXPECT_FALSE(file_exists(left));
  EXPECT_TRUE(file_exists(other));
}

}  // namespace

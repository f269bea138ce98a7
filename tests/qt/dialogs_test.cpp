// The entry dialog, the definition dialog and the preset editor, opened from the main
// window offscreen and driven through their widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/file_layer.h"
#include "search/listing.h"
#include "store/quiz_record.h"
#include "support/counting_source.h"
#include "support/index_waits.h"
#include "support/work_dir.h"
#include "text/cp932.h"
#include "ui/qt/desktop.h"
#include "ui/qt/dialog_views.h"
#include "ui/qt/print_form.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/search_box.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;
using ui::qt::MemoBox;
using ui::qt::QtHost;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// A definition file as the program writes it: Shift-JIS, CR LF after every line.
std::string lines_file(const std::vector<std::string>& utf8_lines) {
  // Each line gets its CR LF, the last one included, so a file of three names ends in CR LF and an
  // empty list gives an empty file.
  std::string out;
  for (const std::string& line : utf8_lines) out += text::sj(line) + "\r\n";
  return out;
}

// Splits at CR LF and leaves the bytes as Shift-JIS, so callers compare with text::sj. Bytes after
// the last CR LF are dropped, while an empty line counts: "a\r\n\r\n" gives "a" at 0, then start 3
// finds the second CR LF at 3 and gives "".
std::vector<std::string> file_lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2) {
    out.push_back(bytes.substr(start, at - start));
  }
  return out;
}

// Runs the whole desktop in a work directory. A test writes its definition files first, since
// start-up reads them, then calls start() and drives the dialogs through with_dialog().
class Dialogs : public testing_support::InWorkDir {
 protected:
  ~Dialogs() override {
    // The hook is a namespace-level variable and a test's lambda holds references to that test's
    // locals, so it must not outlive the test.
    ui::qt::print_preview_hook = nullptr;
    // Closed here rather than left to the members' destruction: boxes is declared after app and so
    // dies first, and answer_hook still writes to it. The pointer is null if a test ended before
    // start().
    if (app) app->window.close();
  }

  // With `with_index`, the search index is on, as the program runs without --no-index.
  void start(bool with_index = false) {
    app = std::make_unique<ui::qt::Desktop>(os::posix_file_layer());
    // Set before app->start(), so a message box raised during start-up is recorded and answered
    // too instead of waiting for a user.
    app->host.answer_hook = [this](const QtHost::Box& box) {
      boxes.push_back(box);
      return host::Answer::Ok;
    };
    // Comes before app->start(), so that start-up itself already runs with the index on.
    if (with_index) app->program.use_search_index();
    app->start();
  }
  // A new data file (ten classes of one card each), class 3 listed, then the mode of speed
  // button `mode`.
  void start_listing_class3(int mode) {
    start();
    app->window.action(form().KO1)->trigger();
    // Drops whatever was asked while the data file was made, so that a test can count only the
    // boxes of its own steps.
    boxes.clear();
    // List rows count from 0, so row 2 is class 3. The class is listed before the mode button is
    // pressed, which leaves its card in the grid for the mode to act on.
    click_row(c().ListBox1, 2);
    QTest::mouseClick(mode_button(mode), Qt::LeftButton);
  }

  const ui::qt::MainWindow::Controls& c() const { return app->window.controls(); }
  ui::TForm1& form() { return app->forms.Form1; }
  // The tests' own assertions show the modes these indexes set: 1 is kAdd, 5 is kModify and 6 is
  // kShow.
  QToolButton* mode_button(int i) const { return c().SpeedButtons[static_cast<std::size_t>(i)]; }
  static void click_row(QListWidget* list, int row) {
    // Item views take mouse events in their viewport, and visualItemRect is in viewport
    // coordinates, so the click goes to the viewport and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  // The row is the model's, from 0, while listing.row_records counts from 1: click_grid(0) opens
  // the card in row_records[1].
  void click_grid(int row) {
    QTableView* grid = c().StringGrid1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(c().grid_model->index(row, 5)).center());
  }
  static void click(QWidget* dialog, const char* button) {
    QWidget* b = dialog->findChild<QWidget*>(QString::fromLatin1(button));
    // A fatal assertion returns from this helper alone; the calling steps go on after it.
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static void click_tab(QWidget* dialog, int page) {
    QTabBar* bar = dialog->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
  }
  template <class W>
  static W* find(QWidget* dialog, const char* name) {
    // findChild matches the class as well as the object name, so this also checks that the widget
    // is of type W. A miss is recorded as a failure and null is returned.
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Text as an input method commits it, over what is selected.
  static void commit(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent delivers at once, so the box's text and hint can be checked on the next line.
    QApplication::sendEvent(box, &event);
  }
  static void select_all(QWidget* box) { QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier); }

  // Runs `steps` on the dialog that `open` shows, while it is shown. A dialog the steps
  // leave open is closed, so that a failing test cannot hang.
  void with_dialog(const std::function<void()>& open, const std::function<void(QWidget*)>& steps) {
    bool seen = false;
    // Queued before open() because a modal dialog keeps open() from returning until it ends. The
    // timer fires in the dialog's own event loop, and the steps run there.
    QTimer::singleShot(0, [&] {
      // The innermost modal widget is the active one, so a with_dialog() called from within the
      // steps of another gets the inner dialog.
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      seen = true;
      steps(dialog);
      // Steps that ended the dialog leave a different active modal widget, or none. If it is still
      // this one, reject() lets open() return after the failure is noted.
      if (QApplication::activeModalWidget() == dialog) {
        ADD_FAILURE() << "the dialog stayed open";
        static_cast<QDialog*>(dialog)->reject();
      }
    });
    open();
    // Without this check a dialog that failed to open would skip the steps, and their expectations
    // would pass unseen.
    EXPECT_TRUE(seen) << "no dialog opened";
  }

  // Reads the data file afresh on each call, so it shows what has been written and not what the
  // program holds in memory. Records are numbered from 0 at the file's start: record 3 begins at 3
  // * kRecordSize and needs a file of at least 4 * kRecordSize bytes.
  store::QuizRecord record(int n) const {
    const std::string bytes = read_file(dir.file("QA.QAF"));
    EXPECT_GE(bytes.size(), static_cast<std::size_t>((n + 1) * store::kRecordSize));
    return store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + n * store::kRecordSize);
  }

  // Held by pointer so that a test can destroy the desktop and start a second one on the same
  // files.
  std::unique_ptr<ui::qt::Desktop> app;
  std::vector<QtHost::Box> boxes;
};

TEST_F(Dialogs, ModifyFillsTheEntryDialogFromTheCardAndOkWritesWhatWasTyped) {
  write_file(dir.file("QA_fld1.CTL"), lines_file({"分類", "属性", "メモ", "題", "問題", "答え"}));
  write_file(dir.file("QA_fld3.CTL"), lines_file({"基本", "応用", "発展"}));
  // One title per letter, "title a" to "title z": the place of a title in the list gives the
  // letter that goes in front of the key.
  std::vector<std::string> titles;
  for (char c = 'a'; c <= 'z'; ++c) titles.push_back(std::string("title ") + c);
  write_file(dir.file("QA_fld2.CTL"), lines_file(titles));
  start_listing_class3(5);
  ASSERT_EQ(form().edit_mode, ui::kModify);
  ASSERT_EQ(form().listing.row_records[1], 3);

  with_dialog([&] { click_grid(0); }, [&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), u("DataInput"));
    EXPECT_EQ(d->size(), QSize(441, 405));
    EXPECT_EQ(find<QLabel>(d, "Label7")->text(), u("編集できます:3."));
    EXPECT_EQ(find<QLabel>(d, "Label1")->text(), u("分類"));
    EXPECT_EQ(find<QLabel>(d, "Label6")->pos(), QPoint(16, 248));
    auto* combo1 = find<QComboBox>(d, "ComboBox1");
    auto* combo2 = find<QComboBox>(d, "ComboBox2");
    auto* combo3 = find<QComboBox>(d, "ComboBox3");
    auto* edit3 = find<ui::qt::SearchBox>(d, "Edit3");
    auto* edit4 = find<ui::qt::SearchBox>(d, "Edit4");
    auto* memo1 = find<MemoBox>(d, "memo1");
    auto* memo2 = find<MemoBox>(d, "memo2");
    EXPECT_EQ(combo1->geometry(), QRect(64, 32, 185, 24));
    EXPECT_EQ(memo2->geometry(), QRect(64, 240, 257, 105));
    EXPECT_EQ(find<QWidget>(d, "BitBtn1")->geometry(), QRect(176, 360, 89, 41));
    EXPECT_EQ(QFontInfo(memo1->font()).family(), u("IPAPGothic"));
    EXPECT_EQ(QFontInfo(memo1->font()).pixelSize(), 16);
    EXPECT_EQ(QFontInfo(find<QLabel>(d, "Label1")->font()).pixelSize(), 12);
    EXPECT_EQ(combo1->count(), 100);
    EXPECT_EQ(combo1->currentText(), u("3."));
    // The box shows the card's class as text with no entry selected. Index -1 is what later tells
    // OK that no class was picked.
    EXPECT_EQ(combo1->currentIndex(), -1);
    EXPECT_EQ(combo2->currentText(), u("基本"));
    EXPECT_EQ(combo3->count(), 26);
    EXPECT_EQ(combo3->currentText(), QString());
    EXPECT_EQ(memo1->toPlainText(), u("ｽﾀｰﾄ"));
    EXPECT_FALSE(edit4->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(memo2->testAttribute(Qt::WA_InputMethodEnabled));

    // Typing a class picks none: the card keeps its class. The attribute is picked.
    QTest::keyClicks(combo1->lineEdit(), QStringLiteral("zz"));
    // The box shows the card's attribute, but nothing is selected yet: two presses go from -1 to 0
    // and then to 1, the second attribute.
    QTest::keyClick(combo2, Qt::Key_Down);
    QTest::keyClick(combo2, Qt::Key_Down);
    EXPECT_EQ(app->forms.Form2.ComboBox2.item_index, 1);
    EXPECT_EQ(app->forms.Form2.ComboBox1.item_index, -1);
    select_all(edit3);
    QTest::keyClicks(edit3, QStringLiteral("n1"));
    select_all(edit4);
    QTest::keyClicks(edit4, QStringLiteral("b123"));
    // Picking title 4 puts its letter in front of the key.
    for (int i = 0; i < 4; ++i) QTest::keyClick(combo3, Qt::Key_Down);
    // The letter replaces the one typed before it and is not added to it: four presses from no
    // selection reach index 3, "title d", and "b123" becomes "d123".
    EXPECT_EQ(edit4->text(), QStringLiteral("d123"));
    EXPECT_EQ(combo3->currentText(), QStringLiteral("title d"));

    // The memo's limit counts Shift-JIS bytes: 130 letters leave 128.
    select_all(memo1);
    QTest::keyClicks(memo1, QString(130, QLatin1Char('a')));
    EXPECT_EQ(memo1->toPlainText(), QString(128, QLatin1Char('a')));
    EXPECT_FALSE(memo1->last_hint().isEmpty());
    select_all(memo1);
    commit(memo1, u("(その1)"));
    QTest::keyClick(memo1, Qt::Key_Return);
    QTest::keyClicks(memo1, QStringLiteral("x"));
    // The hint belongs to the last input: text that fits clears the one left by the overlong
    // typing.
    EXPECT_TRUE(memo1->last_hint().isEmpty());
    select_all(memo2);
    commit(memo2, u("答えです"));
    // Shift-JIS has no code for this character. The whole commit is refused with a hint, and the
    // text already in the memo stays.
    commit(memo2, u("😀"));
    EXPECT_EQ(memo2->last_hint(), u("この文字は保存できません"));
    EXPECT_EQ(memo2->toPlainText(), u("答えです"));
    // Shift+Return makes a line separator in Qt's text widgets where Return makes a new paragraph.
    // The body checked below shows that both are stored as CR LF.
    QTest::keyClick(memo2, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo2, QStringLiteral("!"));
    click(d, "BitBtn1");
  });
  EXPECT_TRUE(app->forms.Form2.closed());
  EXPECT_TRUE(boxes.empty());
  const store::QuizRecord r = record(3);
  EXPECT_EQ(r.kind, store::kCard);
  // Class 3 was kept in spite of the typed "zz", and the second attribute was picked: 3 and 2 give
  // 32.
  EXPECT_EQ(r.code, 32);
  EXPECT_EQ(r.note.str(), "n1");
  EXPECT_EQ(r.title_key.str(), "d123");
  EXPECT_EQ(r.subject.str(), text::sj("(その1)") + "\r\nx");
  EXPECT_EQ(r.body.str(), text::sj("答えです") + "\r\n!");
  EXPECT_EQ(r.next, 4);
}

TEST_F(Dialogs, EscapeCancelAndTheCloseBoxEndAnAddWritingNothing) {
  start_listing_class3(1);
  ASSERT_EQ(form().edit_mode, ui::kAdd);
  const std::string before = read_file(dir.file("QA.QAF"));
  const std::function<void(QWidget*)> ends[] = {
      [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); },
      [](QWidget* d) { click(d, "BitBtn3"); },
      [](QWidget* d) { d->close(); },
  };
  // The three endings run in one session, so the dialog must also open again after each of them,
  // still in add mode.
  for (const auto& end : ends) {
    with_dialog([&] { click_grid(0); }, [&](QWidget* d) {
      EXPECT_EQ(find<QLabel>(d, "Label7")->text(), u("このクラスの最後に追加されます:3."));
      auto* cancel = find<QPushButton>(d, "BitBtn3");
      EXPECT_EQ(cancel->text(), u("キャンセル"));
      EXPECT_EQ(cancel->geometry(), QRect(268, 360, 72, 41));
      // Something is typed first, so that an ending which saved by mistake would change the file.
      commit(find<MemoBox>(d, "memo1"), u("書きかけ"));
      end(d);
      // The dialog object outlives its closing, so the steps may still ask it whether it is shown.
      EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
    EXPECT_EQ(c().grid_model->rowCount(), 1);
  }
}

TEST_F(Dialogs, ABlankNoteShowsEmptyAndTakesTenBytes) {
  start_listing_class3(5);
  with_dialog([&] { click_grid(0); }, [&](QWidget* d) {
    auto* edit3 = find<ui::qt::SearchBox>(d, "Edit3");
    EXPECT_EQ(edit3->text(), QString());
    EXPECT_EQ(find<MemoBox>(d, "memo2")->toPlainText(), QString());
    QTest::keyClicks(edit3, QStringLiteral("abcdefghijk"));
    // The eleventh letter, k, is refused: the note holds ten bytes.
    EXPECT_EQ(edit3->text(), QStringLiteral("abcdefghij"));
    click(d, "BitBtn1");
  });
  const store::QuizRecord r = record(3);
  EXPECT_EQ(r.note.str(), "abcdefghij");
  // The body was shown as empty text, yet OK must not write that back as an empty field: the 175
  // blanks are kept because the memo was not edited.
  EXPECT_EQ(r.body.str(), std::string(175, ' '));  // untouched: its blanks stay
}

TEST_F(Dialogs, DialogsTakeTheScaleOfTheMainFormsPixelsPerInch) {
  start_listing_class3(5);
  // 80 pixels per inch: everything 1.2 times its design size.
  form().scaled = true;
  // Set after the main window is up, so the dialog has to take the scale when it opens. The factor
  // is 96 / 80 = 1.2.
  form().pixels_per_inch = 80;
  with_dialog([&] { click_grid(0); }, [&](QWidget* d) {
    // 441 * 1.2 = 529.2 and 405 * 1.2 = 486. Results are rounded to the nearest pixel: the memo's
    // left edge, 64 * 1.2 = 76.8, becomes 77, and its 16 pixel font, 19.2, becomes 19.
    EXPECT_EQ(d->size(), QSize(529, 486));
    auto* memo1 = find<MemoBox>(d, "memo1");
    EXPECT_EQ(memo1->geometry(), QRect(77, 192, 308, 88));
    EXPECT_EQ(QFontInfo(memo1->font()).pixelSize(), 19);
    d->close();
  });
}

TEST_F(Dialogs, DefineShowsTheDefinitionDialogAndOkOnTheClassPageSavesTheDisplayedLines) {
  start();
  QTest::mouseClick(mode_button(5), Qt::LeftButton);
  const std::string titles_before = read_file(dir.file("QA_fld2.CTL"));
  std::vector<std::string> shown;
  with_dialog([&] { app->window.action(form().KS1)->trigger(); }, [&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), u("Field"));
    EXPECT_EQ(d->size(), QSize(354, 387));
    auto* pages = find<QTabWidget>(d, "PageControl1");
    const char* captions[] = {"Class", "Field", "Title", "Attribute", "Class2"};
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pages->tabText(i), QString::fromLatin1(captions[i])) << i;
    EXPECT_EQ(pages->currentIndex(), 0);
    auto* memo = find<MemoBox>(d, "Memo1");
    EXPECT_EQ(memo->size(), QSize(317, 273));
    EXPECT_EQ(find<QWidget>(d, "BitBtn2")->size(), QSize(73, 41));
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("1.\n2.\n")));
    // A line wider than the memo wraps, and each displayed row is saved as a class.
    select_all(memo);
    QTest::keyClicks(memo, QStringLiteral("abc"));
    QTest::keyClick(memo, Qt::Key_Return);
    commit(memo, u("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"));
    // Taken while the dialog is open, since the wrapping depends on the memo as it is displayed;
    // the rows are compared with the saved file afterwards.
    shown = memo->displayed_lines();
    click(d, "BitBtn1");
  });
  EXPECT_TRUE(app->forms.Form3.closed());
  // Two lines were typed; the long one takes two rows, so three are expected.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "abc");
  EXPECT_EQ(shown[1].substr(0, 10), text::sj("あいうえお"));
  EXPECT_EQ(shown[1] + shown[2], text::sj("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"));
  const std::vector<std::string> saved = file_lines(read_file(dir.file("QA.CTL")));
  // The class file has 100 lines whatever was typed, with empty lines filling the rest.
  ASSERT_EQ(saved.size(), 100u);
  EXPECT_EQ(saved[0], "abc");
  // A class name is cut to 20 bytes, which is ten of these two-byte characters, so a displayed row
  // may be longer than what is saved of it.
  EXPECT_EQ(saved[1], shown[1].substr(0, 20));
  EXPECT_EQ(saved[2], shown[2].substr(0, 20));
  EXPECT_EQ(saved[3], "");
  // Classes with an empty name are left out of the list, so 3 of the 100 appear.
  EXPECT_EQ(c().ListBox1->count(), 3);

  // The page shown stays for the next opening; the close box saves nothing.
  with_dialog([&] { app->window.action(form().KS1)->trigger(); }, [&](QWidget* d) {
    click_tab(d, 2);
    select_all(find<MemoBox>(d, "Memo3"));
    QTest::keyClicks(find<MemoBox>(d, "Memo3"), QStringLiteral("dropped"));
    d->close();
  });
  EXPECT_EQ(read_file(dir.file("QA_fld2.CTL")), titles_before);
  with_dialog([&] { app->window.action(form().KS1)->trigger(); }, [&](QWidget* d) {
    // The page is remembered even though the dialog was ended by its close box.
    EXPECT_EQ(find<QTabWidget>(d, "PageControl1")->currentIndex(), 2);
    // The typed "dropped" is gone, as the memo is filled from the definitions again. 26 empty
    // titles are joined by 25 line ends.
    EXPECT_EQ(find<MemoBox>(d, "Memo3")->toPlainText(), QString(25, QLatin1Char('\n')));
    d->close();
  });
}

TEST_F(Dialogs, ALineCutInsideACharacterIsSavedWithItsOwnBytes) {
  // Read back cut to 20 bytes, the class name ends in the first byte of "あ" (shown as U+FFFD).
  write_file(dir.file("QA.CTL"), "abcdefghijklmnopqrs" + text::sj("あ") + "\r\nx\r\n");
  start();
  QTest::mouseClick(mode_button(5), Qt::LeftButton);
  // 19 letters and the first byte of the two-byte character make 20 bytes.
  const std::string cut = "abcdefghijklmnopqrs" + text::sj("あ").substr(0, 1);
  // class_names counts from 1, while the lines of the file read back below count from 0.
  ASSERT_EQ(app->program.defs.class_names[1], cut);
  with_dialog([&] { app->window.action(form().KS1)->trigger(); }, [&](QWidget* d) {
    auto* memo = find<MemoBox>(d, "Memo1");
    EXPECT_TRUE(memo->toPlainText().startsWith(u("abcdefghijklmnopqrs\uFFFD\n")));
    // Ctrl+End lands behind the "x" of the second line, so the first line, the one with the cut
    // character, is not edited.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("y"));
    // A byte 1A would end QA.CTL where it stands: refused as a character Shift-JIS cannot store.
    commit(memo, QString(QChar(0x1A)));
    EXPECT_EQ(memo->last_hint(), u("この文字は保存できません"));
    click(d, "BitBtn1");
  });
  const std::vector<std::string> saved = file_lines(read_file(dir.file("QA.CTL")));
  ASSERT_EQ(saved.size(), 100u);
  // U+FFFD has no Shift-JIS code, so encoding the displayed text could not give this byte back.
  // The untouched line has to be saved from its original bytes.
  EXPECT_EQ(saved[0], cut);
  EXPECT_EQ(saved[1], "xy");
}

TEST_F(Dialogs, ThePresetEditorOpensFromTheClass2PageAndTypedClassesStay) {
  start();
  QTest::mouseClick(mode_button(5), Qt::LeftButton);
  const std::string presets_before = read_file(dir.file("QA_fld4.CTL"));
  with_dialog([&] { app->window.action(form().KS1)->trigger(); }, [&](QWidget* d) {
    auto* memo = find<MemoBox>(d, "Memo1");
    // Typed before the editor opens, to show that a visit to another page and another dialog does
    // not lose or reset it.
    select_all(memo);
    commit(memo, u("クラスＡ"));
    click_tab(d, 4);
    auto* list = find<QListWidget>(d, "ListBox1");
    ASSERT_EQ(list->count(), 30);
    // Nested in the steps of the outer dialog: the click blocks until the editor ends, and only
    // then is the list item checked.
    with_dialog([&] { click_row(list, 1); }, [&](QWidget* e) {
      EXPECT_EQ(e->windowTitle(), u("クラス２"));
      EXPECT_EQ(e->size(), QSize(235, 315));
      EXPECT_EQ(find<QLabel>(e, "Label1")->text(), QStringLiteral("SelectData1"));
      EXPECT_EQ(find<QLabel>(e, "Label7")->text(), QStringLiteral("Range"));
      EXPECT_EQ(find<QRadioButton>(e, "RadioButton1")->text(), u("ＡＮＤ"));
      // A line of blanks holds no field: the boxes are empty, the flags as they were.
      EXPECT_EQ(find<QLineEdit>(e, "Edit1")->text(), QString());
      QTest::keyClicks(find<QLineEdit>(e, "Edit1"), QStringLiteral("abc"));
      QTest::keyClicks(find<QLineEdit>(e, "Edit3"), QStringLiteral("567"));
      // The box takes two characters, so the 7 is refused.
      EXPECT_EQ(find<QLineEdit>(e, "Edit3")->text(), QStringLiteral("56"));
      QTest::mouseClick(find<QCheckBox>(e, "CheckBox1"), Qt::LeftButton);
      QTest::mouseClick(find<QRadioButton>(e, "RadioButton1"), Qt::LeftButton);
      click(e, "BitBtn1");
    });
    // The list shows the preset's whole line, fields joined by commas: Edit1's "abc" comes first,
    // the empty second field leaves two commas together, and Edit3's "56" comes last.
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("abc,,1,0,0,0,1,56"));
    EXPECT_EQ(memo->toPlainText(), u("クラスＡ"));
    click_tab(d, 0);
    click(d, "BitBtn1");
  });
  EXPECT_EQ(file_lines(read_file(dir.file("QA.CTL")))[0], text::sj("クラスＡ"));
  // The preset changed in memory only: the menu shows it, its file is as it was.
  EXPECT_EQ(read_file(dir.file("QA_fld4.CTL")), presets_before);
  // The main window's list shows the first field alone, not the line with its flags.
  EXPECT_EQ(c().ListBox3->item(1)->text(), QStringLiteral("abc"));
}

TEST_F(Dialogs, PrintShowsAPreviewOverTheDialogThatPrintsItsImageAndChangesNothing) {
  start_listing_class3(5);
  const std::string before = read_file(dir.file("QA.QAF"));
  // An absolute path, so that the printer and the later read mean the same file.
  const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("form.pdf"));
  int previews = 0;
  ui::qt::print_preview_hook = [&](QPrintPreviewDialog& preview, QPrinter& printer) {
    ++previews;
    // The preview is not yet the active modal widget when the hook runs, so this compares its
    // parent with the entry dialog.
    EXPECT_EQ(preview.parentWidget(), QApplication::activeModalWidget());
    EXPECT_EQ(preview.printer(), &printer);
    ASSERT_NE(preview.findChild<QPrintPreviewWidget*>(), nullptr);
    // What its print button prints, after Qt's print dialog chose a PDF file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    preview.findChild<QPrintPreviewWidget*>()->print();
  };
  with_dialog([&] { click_grid(0); }, [&](QWidget* d) {
    click(d, "BitBtn2");
    EXPECT_TRUE(d->isVisible());
    d->close();
  });
  // Guards the checks made inside the hook, which would be skipped without notice if it were not
  // called.
  EXPECT_EQ(previews, 1);
  const std::string printed = read_file(pdf.toStdString());
  EXPECT_EQ(printed.substr(0, 5), "%PDF-");
  // A rough lower bound that tells a page with content from a bare file header.
  EXPECT_GT(printed.size(), 1000u);
  EXPECT_EQ(read_file(dir.file("QA.QAF")), before);
}

TEST_F(Dialogs, F1OpensHelpTabLeavesTheGridAndEnterInAKeywordBoxLists) {
  start_listing_class3(6);
  ASSERT_EQ(form().edit_mode, ui::kShow);
  // Shortcuts and focus work in the active window.
  app->window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window));
  QTest::keyClick(&app->window, Qt::Key_F1);
  ASSERT_NE(app->host.help_window(), nullptr);
  EXPECT_TRUE(app->host.help_window()->isVisible());
  // Closed so that the main window can become active again for the focus checks.
  app->host.help_window()->close();

  QTableView* grid = c().StringGrid1;
  app->window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window));
  grid->setFocus();
  grid->setCurrentIndex(c().grid_model->index(0, 1));
  // A QTableView by default moves to the next cell on Tab, so both the unchanged column and the
  // new focus widget are checked.
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->currentIndex().column(), 1) << "Tab moved inside the grid";
  EXPECT_NE(app->window.focusWidget(), grid);

  // Enter lists class 3 with the keyword, as a click on it does.
  commit(c().Edit1, u("zz"));
  QTest::keyClick(c().Edit1, Qt::Key_Return);
  // No card holds "zz", so the search ends in one message box. The count stays at 1 after the next
  // search, which shows that a search with results asks nothing.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, text::sj("ﾃﾞｰﾀが見つかりません"));
  select_all(c().Edit1);
  commit(c().Edit1, u("ｽﾀｰﾄ"));
  QTest::keyClick(c().Edit1, Qt::Key_Return);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_GT(c().grid_model->rowCount(), 0);
  EXPECT_EQ(form().listing.current_class, 3);
}

// $XDG_CACHE_HOME, where the index is kept, set to `path` while it lives.
class CacheHome {
 public:
  explicit CacheHome(const std::string& path) {
    // The value is copied at once, because the pointer from getenv may not survive the setenv that
    // follows.
    if (const char* was = std::getenv("XDG_CACHE_HOME")) was_ = was;
    setenv("XDG_CACHE_HOME", path.c_str(), 1);
  }
  ~CacheHome() {
    if (was_) {
      setenv("XDG_CACHE_HOME", was_->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }

 private:
  // Empty when the variable was not set, which differs from set to an empty string: the destructor
  // then removes it instead of setting it.
  std::optional<std::string> was_;
};

// The window with its index on, as users run it: a search, an Add through the entry
// dialog, the same search again; each lists what the walk lists, and the index the maker
// process made serves the first.
TEST_F(Dialogs, WithTheIndexOnASearchAnAddAndTheSameSearchListWhatTheWalkLists) {
  const std::string cache = dir.file("cache");
  // Set before the first start(), so that no desktop in this test uses the user's own cache.
  const CacheHome cache_home(cache);
  start();
  app->window.action(form().KO1)->trigger();  // a new data file: ten classes of one card each
  app->window.close();
  // The first desktop is gone before the second opens the same data file. start() makes a new host
  // and so installs the answer hook again.
  app.reset();
  testing_support::let_the_file_settle("QA.QAF");
  start(true);  // start-up walks, and the maker makes the index behind
  ASSERT_TRUE(testing_support::index_made(cache));

  const search::SearchTexts texts{text::sj("ｽﾀｰﾄ"), "", ""};
  const auto walked = [&] {
    // A copy, so that the comparison search does not disturb the state the window goes on with.
    // With no source passed, the search walks the data file.
    search::SearchState state = app->program.search;
    return search::file_read_quiz(app->program.file, app->program.index, app->program.defs, state, texts, 3);
  };
  const auto grid_rows = [&] {
    std::vector<std::int32_t> rows;
    // Slot 0 of row_records is not a row: the rows run from 1 to row_count, while the vector
    // returned here counts from 0.
    for (int r = 1; r <= form().listing.row_count; ++r) rows.push_back(form().listing.row_records[static_cast<std::size_t>(r)]);
    return rows;
  };
  const auto records_of = [](const std::vector<search::ListedRow>& rows) {
    std::vector<std::int32_t> out;
    for (const search::ListedRow& r : rows) out.push_back(r.record);
    return out;
  };
  commit(c().Edit1, u("ｽﾀｰﾄ"));
  // The form holds the committed text in Shift-JIS, the same bytes the walk below searches for.
  ASSERT_EQ(form().Edit1.text, texts.k1);
  click_row(c().ListBox1, 2);
  EXPECT_EQ(grid_rows(), records_of(walked()));
  // Class 3 has one card, but a keyword search lists matches from the other classes too, one for
  // each of the ten new cards.
  EXPECT_EQ(grid_rows().size(), 10u);
  testing_support::CountingSource counting(*app->program.search_index);
  search::SearchState state = app->program.search;
  EXPECT_EQ(records_of(search::file_read_quiz(app->program.file, app->program.index, app->program.defs, state, texts,
                                              3, &counting)),
            grid_rows());
  // Equal rows alone would not prove it, since a walk gives the same ones; the count shows that
  // the index answered.
  EXPECT_EQ(counting.served, 1) << "the index did not serve the search";

  // Add takes empty search boxes: class 3 listed, a card added behind its one card.
  select_all(c().Edit1);
  QTest::keyClick(c().Edit1, Qt::Key_Delete);
  ASSERT_EQ(form().Edit1.text, "");
  // Clicked again so that the grid shows class 3 by itself and not the ten search results, before
  // Add is chosen.
  click_row(c().ListBox1, 2);
  QTest::mouseClick(mode_button(1), Qt::LeftButton);
  ASSERT_EQ(form().edit_mode, ui::kAdd);
  with_dialog([&] { click_grid(0); }, [&](QWidget* d) {
    commit(find<MemoBox>(d, "memo1"), u("ｽﾀｰﾄ added"));
    click(d, "BitBtn1");
  });
  QTest::mouseClick(mode_button(6), Qt::LeftButton);
  commit(c().Edit1, u("ｽﾀｰﾄ"));
  click_row(c().ListBox1, 2);
  // The index was made before the card was added, so this shows that the search does not miss a
  // card added since.
  EXPECT_EQ(grid_rows(), records_of(walked()));
  ASSERT_EQ(grid_rows().size(), 11u);
  // The rows come in class order: the cards of classes 1, 2 and 3 are at 0, 1 and 2, and the added
  // card follows at 3.
  EXPECT_EQ(record(grid_rows()[3]).subject.str(), text::sj("ｽﾀｰﾄ added"));  // behind class 3's card
}

}  // namespace

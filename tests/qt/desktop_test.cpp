// The desktop program driven through its windows, offscreen. Boxes are answered by the
// host's answer hook; everything else goes through the widgets.
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "store/record_files.h"
#include "support/fault_file_layer.h"
#include "os/file_layer.h"
#include "os/io_result.h"
#include "support/work_dir.h"
#include "text/cp932.h"
#include "ui/qt/desktop.h"
#include "ui/qt/qt_text.h"

namespace {

using testing_support::file_exists;
using testing_support::write_file;
using ui::qt::QtHost;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

class Desktop : public testing_support::InWorkDir {
 protected:
  ~Desktop() override {
    if (app) app->window.close();
  }

  void start(os::FileLayer& fs = os::posix_file_layer()) {
    app = std::make_unique<ui::qt::Desktop>(fs);
    app->host.answer_hook = [this](const QtHost::Box& box) {
      boxes.push_back(box);
      if (answers.empty()) return host::Answer::Ok;
      const host::Answer a = answers.front();
      answers.pop_front();
      return a;
    };
    app->start();
  }
  // Starts on a data file of `n` cards of class 1, imported, and lists the class.
  void start_with_cards_listed(int n) {
    std::string csv;
    for (int i = 1; i <= n; ++i) csv += "2, 1,1,,a1,card " + std::to_string(i) + ",body\r\n";
    write_file(dir.file("cards.csv"), csv);
    start();
    app->host.file_hook = [](const QString&, const QString&) { return QStringLiteral("cards.csv"); };
    choose(form().I1);
    click_row(c().ListBox1, 0);
  }
  // Closes the window (FormClose) and starts again in the same folder.
  void restart() {
    app->window.close();
    app.reset();
    boxes.clear();
    start();
  }
  // File > NewFile(&N), confirmed.
  void new_data_file() {
    answers.push_back(host::Answer::Ok);
    choose(form().KO1);
    boxes.clear();
  }

  const ui::qt::MainWindow::Controls& c() const { return app->window.controls(); }
  ui::TForm1& form() { return app->forms.Form1; }
  QAction* action(const ui::MenuItem& item) const { return app->window.action(item); }
  void choose(const ui::MenuItem& item) { action(item)->trigger(); }
  void click_row(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  void click_grid(int row, int col = 0) {
    QTableView* grid = c().StringGrid1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(c().grid_model->index(row, col)).center());
  }
  QString cell(int row, int col) const { return c().grid_model->index(row, col).data().toString(); }
  // Typed key by key, each key giving one character.
  static void type(QWidget* box, const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(box, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(box, &release);
    }
  }
  // Text as an input method commits it (a whole composed string at once).
  static void commit(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
  }

  std::unique_ptr<ui::qt::Desktop> app;
  std::vector<QtHost::Box> boxes;
  std::deque<host::Answer> answers;
};

TEST_F(Desktop, StartsWithoutADataFileInShowModeWithANewClassList) {
  start();
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(app->splash);
  EXPECT_EQ(app->window.windowTitle(), u("もぐら手帖"));
  EXPECT_EQ(c().Label4->text(), u("count"));
  EXPECT_EQ(c().Label3->text(), u("     0"));
  EXPECT_TRUE(action(form().Show1)->isChecked());
  EXPECT_FALSE(action(form().K1)->isChecked());
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(c().SpeedButtons[static_cast<std::size_t>(i)]->isChecked(), i == 6) << i;
  EXPECT_EQ(c().SpeedButtons[3]->toolTip(), u("DeleteSet"));
  EXPECT_TRUE(file_exists(dir.file("QA.CTL")));
  ASSERT_EQ(c().ListBox1->count(), 10);
  EXPECT_EQ(c().ListBox1->item(0)->text(), u("1."));
  EXPECT_EQ(c().ListBox1->item(9)->text(), u("10."));
  EXPECT_TRUE(c().ListBox1->isVisible());
  EXPECT_FALSE(c().ListBox3->isVisible());
  EXPECT_EQ(c().ListBox3->count(), 30);
  EXPECT_EQ(c().grid_model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u("Seqno"));
  // Start widths 32, 1, 64, 1, 1, 1024: class, title and note hidden at one pixel.
  QHeaderView* cols = c().StringGrid1->horizontalHeader();
  const int widths[] = {32, 1, 64, 1, 1, 1024};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(cols->sectionSize(k), widths[k]) << k;
  // "ＭＳ ゴシック" is not on Linux: the Japanese fallback font is taken.
  EXPECT_EQ(QFontInfo(c().Label3->font()).family(), u("IPAGothic"));
}

TEST_F(Desktop, AFailureDuringStartUpShowsTheStandardErrorBoxAndLeavesTheSplash) {
  os::FaultFileLayer fs(os::posix_file_layer());
  fs.fail(os::FileOp::Open, 1, os::kAccessDenied, true);  // QA.CTL cannot be created
  start(fs);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, QtHost::BoxKind::IoError);
  EXPECT_EQ(boxes[0].caption, text::sj("もぐら手帖"));
  EXPECT_EQ(boxes[0].text, os::standard_error_text(os::kAccessDenied));
  ASSERT_TRUE(app->splash);
  EXPECT_TRUE(app->splash->isVisible());
  EXPECT_TRUE(app->window.isVisible());
  EXPECT_EQ(c().ListBox1->count(), 0);
  app->window.close();
  app.reset();
}

TEST_F(Desktop, ClickingAClassListsItsCardsAndClickingARowShowsTheCard) {
  start();
  new_data_file();
  EXPECT_EQ(c().Label3->text(), u("    10"));
  click_row(c().ListBox1, 2);
  EXPECT_EQ(form().listing.current_class, 3);
  EXPECT_EQ(c().Label1->text(), u("3."));
  ASSERT_EQ(c().grid_model->rowCount(), 1);
  EXPECT_EQ(cell(0, 0), u("   1"));
  EXPECT_EQ(cell(0, 5).trimmed(), u("ｽﾀｰﾄ"));
  EXPECT_EQ(c().Label6->text(), u("found"));
  EXPECT_EQ(c().Label7->text(), u("     1"));
  EXPECT_TRUE(boxes.empty());

  // The first table row is row 1 of the form's grid.
  click_grid(0, 5);
  EXPECT_EQ(form().StringGrid1.row, 1);
  EXPECT_EQ(form().listing.selected_row, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, QtHost::BoxKind::Message);
}

TEST_F(Desktop, AChangeAnotherProgramMadeIsListedOnTheScreen) {
  start();
  new_data_file();
  click_row(c().ListBox1, 1);
  ASSERT_EQ(c().grid_model->rowCount(), 1);
  // Another program adds a card to class 2 (record 11) and moves the end marker on.
  std::vector<store::QuizRecord> rs = store_test::new_file_records();
  rs[2].next = 11;
  rs[11] = store_test::card(21, 3);
  rs[11].subject.assign(text::sj("外から"));
  rs[10].next = 12;
  rs.push_back(store_test::end_marker(12));
  write_file(dir.file("QA.QAF"), store_test::file_bytes(rs));
  // Waited for on the window's events (the folder's notification, or the timer).
  EXPECT_TRUE(QTest::qWaitFor([&] { return c().Label3->text() == u("    11"); }, 10000));
  ASSERT_EQ(c().grid_model->rowCount(), 2);
  EXPECT_EQ(cell(1, 5).trimmed(), u("外から"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Desktop, ColumnWidthsSavedAtCloseComeBackAtTheNextStart) {
  start();
  new_data_file();
  QHeaderView* cols = c().StringGrid1->horizontalHeader();
  // What a drag of the column edges does.
  cols->resizeSection(0, 50);
  cols->resizeSection(4, 90);
  cols->resizeSection(5, 300);
  EXPECT_EQ(form().StringGrid1.col_widths[0], 50);
  restart();
  cols = c().StringGrid1->horizontalHeader();
  const int widths[] = {50, 1, 64, 1, 90, 300};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(cols->sectionSize(k), widths[k]) << k;
  EXPECT_TRUE(action(form().Noten1)->isChecked());
  EXPECT_FALSE(action(form().ClassC1)->isChecked());
  // A Select item shows its column at the width of the table, and hides it at 1.
  choose(form().ClassC1);
  EXPECT_EQ(cols->sectionSize(1), 160);
  EXPECT_TRUE(action(form().ClassC1)->isChecked());
  choose(form().SubjectS1);
  EXPECT_EQ(cols->sectionSize(5), 1);
}

TEST_F(Desktop, TheGridsTopRowCurrentRowAndVisibleRowsFollowTheScreenAndTheForm) {
  start_with_cards_listed(30);
  ASSERT_EQ(c().grid_model->rowCount(), 30);
  const int visible = c().StringGrid1->viewport()->height() / 15;
  ASSERT_GT(visible, 3);
  EXPECT_EQ(form().StringGrid1.visible_row_count, visible);

  // Scrolling the screen moves the form's top row; row 1 of the form is the first card.
  c().StringGrid1->verticalScrollBar()->setValue(5);
  EXPECT_EQ(form().StringGrid1.top_row, 6);
  click_grid(7, 5);  // the third row on the screen
  EXPECT_EQ(form().StringGrid1.row, 8);
  EXPECT_EQ(form().listing.selected_row, 8);

  // The form's top row goes on the screen, as far as the screen can scroll.
  form().StringGrid1.top_row = 3;
  app->window.refresh();
  EXPECT_EQ(c().StringGrid1->verticalScrollBar()->value(), 2);
  form().StringGrid1.top_row = 30;
  app->window.refresh();
  EXPECT_EQ(form().StringGrid1.top_row, 30 - visible + 1);
}

TEST_F(Desktop, TheGridNeverScrollsSidewaysOnAClickAKeyOrARelistingInAnyMode) {
  start_with_cards_listed(30);
  ASSERT_EQ(c().grid_model->rowCount(), 30);
  QTableView* grid = c().StringGrid1;
  QScrollBar* sideways = grid->horizontalScrollBar();
  ASSERT_GT(sideways->maximum(), 100);  // the subject column is wider than the grid
  // The entry dialog that Add, Insert and Modify open on a click is closed unchanged.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  closer.start(5);
  const ui::MenuItem* modes[] = {&form().Show1, &form().K1, &form().K2, &form().Delete1, &form().K3};
  for (const ui::MenuItem* mode : modes) {
    choose(*mode);
    for (const int kept : {0, 60}) {
      for (int col = 0; col < 6; ++col) {
        sideways->setValue(kept);
        const QRect cell = grid->visualRect(c().grid_model->index(2 + col, col));
        const int x = std::clamp(cell.center().x(), std::max(cell.left(), 1), grid->viewport()->width() - 3);
        // A click as a hand makes it: the pointer moves a pixel while the button is down.
        const QPoint at(x, cell.center().y());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(grid->viewport(), at + QPoint(1, 0));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at + QPoint(1, 0));
        EXPECT_EQ(sideways->value(), kept) << mode->caption << " column " << col;
        // Focus going away and coming back, as around a box that the click opens.
        c().Edit1->setFocus();
        grid->setFocus();
        EXPECT_EQ(sideways->value(), kept) << mode->caption << " focus back on column " << col;
        QTest::keyClick(grid, Qt::Key_Tab);
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_EQ(sideways->value(), kept) << mode->caption << " Tab from column " << col;
      }
    }
  }
  choose(form().Show1);
  sideways->setValue(60);
  click_row(c().ListBox1, 0);
  EXPECT_EQ(sideways->value(), 60) << "relisted";
}

TEST_F(Desktop, TheTopRowIsWholeAtTheEndOfAListAndSeqnoFitsItsTitle) {
  start_with_cards_listed(40);
  QTableView* grid = c().StringGrid1;
  QScrollBar* bar = grid->verticalScrollBar();
  // Window heights that leave a part of a row below the last whole one.
  for (int height = 400; height < 415; ++height) {
    app->window.resize(app->window.width(), height);
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    EXPECT_EQ(grid->rowViewportPosition(bar->value()), 0) << height;
    EXPECT_EQ(form().StringGrid1.top_row, bar->value() + 1);
    // The last row is still in view, whole.
    EXPECT_LE(grid->rowViewportPosition(39) + grid->rowHeight(39), grid->viewport()->height()) << height;
  }
  QHeaderView* titles = grid->horizontalHeader();
  EXPECT_LE(QFontMetrics(titles->font()).horizontalAdvance(u("Seqno")), titles->sectionSize(0) - 4);
}

TEST_F(Desktop, TheEditModesAreOneChoiceAndTheClassStaysMarkedAfterAdd) {
  start();
  new_data_file();
  QActionGroup* modes = action(form().K1)->actionGroup();
  ASSERT_NE(modes, nullptr);
  EXPECT_TRUE(modes->isExclusive());
  for (const ui::MenuItem* item : {&form().K2, &form().Delete1, &form().K3, &form().Show1}) {
    EXPECT_EQ(action(*item)->actionGroup(), modes);
  }
  EXPECT_EQ(action(form().KX1)->actionGroup(), nullptr);  // Delete is a command
  EXPECT_EQ(modes->checkedAction(), action(form().Show1));
  choose(form().K1);
  EXPECT_EQ(modes->checkedAction(), action(form().K1));

  // Add mode: a click on the class list adds a class; the class clicked stays marked.
  click_row(c().ListBox1, 2);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, text::sj("クラスが追加されました"));
  EXPECT_EQ(c().ListBox1->currentRow(), 2);
  EXPECT_TRUE(c().ListBox1->item(2)->isSelected());
}

TEST_F(Desktop, SearchBoxesCountShiftJisBytesAndRefuseWhatCp932CannotStore) {
  start();
  QTest::keyClicks(c().Edit1, QString(25, QLatin1Char('a')));
  EXPECT_EQ(form().Edit1.text, std::string(20, 'a'));
  EXPECT_FALSE(c().Edit1->last_hint().isEmpty());

  // Ten full-width characters fill the 20 bytes; the eleventh is refused.
  type(c().Edit2, u("あいうえおかきくけこさ"));
  EXPECT_EQ(form().Edit2.text, text::sj("あいうえおかきくけこ"));
  EXPECT_EQ(c().Edit2->text(), u("あいうえおかきくけこ"));

  // CP932's own characters are taken, one it cannot store is refused with a hint, and
  // the JIS wave dash an input method types is stored as CP932's.
  commit(c().Edit3, u("①髙"));
  EXPECT_EQ(form().Edit3.text, text::sj("①髙"));
  EXPECT_TRUE(c().Edit3->last_hint().isEmpty());
  commit(c().Edit3, u("😀"));
  EXPECT_EQ(form().Edit3.text, text::sj("①髙"));
  EXPECT_EQ(c().Edit3->last_hint(), u("この文字は保存できません"));
  commit(c().Edit3, u("〜"));
  EXPECT_EQ(form().Edit3.text, text::sj("①髙") + "\x81\x60");
  EXPECT_TRUE(c().Edit3->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(Desktop, AKeyInTheClassListListsTheCurrentClassBeforeTheListMoves) {
  start();
  new_data_file();
  choose(form().KK1);  // Keyselect: a click lists nothing
  click_row(c().ListBox1, 0);
  EXPECT_EQ(form().listing.current_class, 0);
  EXPECT_EQ(form().ListBox1.item_index, 0);
  QTest::keyClick(c().ListBox1, '3');
  EXPECT_EQ(form().listing.current_class, 1);
  EXPECT_EQ(c().Label1->text(), u("1."));
  EXPECT_EQ(c().Label7->text(), u("     1"));
  // Then the list went on to the row the key names.
  EXPECT_EQ(c().ListBox1->currentRow(), 2);
  EXPECT_EQ(form().ListBox1.item_index, 2);
}

TEST_F(Desktop, ModeButtonsMenusAndListsMirrorTheForm) {
  start();
  QTest::mouseClick(c().SpeedButtons[5], Qt::LeftButton);
  EXPECT_EQ(form().edit_mode, ui::kModify);
  EXPECT_TRUE(action(form().K3)->isChecked());
  EXPECT_FALSE(action(form().Show1)->isChecked());
  EXPECT_TRUE(c().SpeedButtons[5]->isChecked());
  EXPECT_FALSE(c().SpeedButtons[6]->isChecked());

  // Add is refused with text in a search box: its button shows down, the mode stays.
  QTest::keyClicks(c().Edit3, u("x"));
  // Typing alone disables the menu's Add and Insert.
  EXPECT_FALSE(action(form().K1)->isEnabled());
  EXPECT_FALSE(action(form().K2)->isEnabled());
  QTest::mouseClick(c().SpeedButtons[1], Qt::LeftButton);
  EXPECT_EQ(form().edit_mode, ui::kModify);
  EXPECT_TRUE(c().SpeedButtons[1]->isChecked());
  EXPECT_TRUE(action(form().K3)->isChecked());
  EXPECT_FALSE(action(form().K1)->isChecked());
  // Delete is a command: the button of the mode in force goes down again.
  QTest::mouseClick(c().SpeedButtons[4], Qt::LeftButton);
  EXPECT_FALSE(c().SpeedButtons[4]->isChecked());
  EXPECT_TRUE(c().SpeedButtons[5]->isChecked());

  choose(form().K2M1);
  EXPECT_TRUE(c().ListBox3->isVisible());
  EXPECT_FALSE(c().ListBox1->isVisible());
  EXPECT_TRUE(action(form().K2M1)->isChecked());

  QTest::mouseClick(c().radiobutton, Qt::LeftButton);
  EXPECT_EQ(app->program.search.and_or_mode, 1);
  EXPECT_TRUE(c().radiobutton->isChecked());
  EXPECT_FALSE(c().RadioButton2->isChecked());
  QTest::mouseClick(c().CheckBox2, Qt::LeftButton);
  EXPECT_EQ(app->program.search.search_attr2, 0);
  EXPECT_FALSE(c().CheckBox2->isChecked());
  // Leaving the preset list resets the search controls.
  choose(form().K2M1);
  EXPECT_TRUE(c().RadioButton2->isChecked());
  EXPECT_TRUE(c().CheckBox2->isChecked());
}

// Counts the paint events of the window's widgets, by widget name.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) { QApplication::instance()->installEventFilter(this); }
  ~PaintCounter() override { QApplication::instance()->removeEventFilter(this); }
  std::map<QString, int> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && w && w->window() == window_) {
      // Named by the nearest control of the form: "StringGrid1" for its viewport and bars.
      QWidget* named = w;
      while (named->parentWidget() && named->parentWidget()->objectName() != QLatin1String("client") &&
             named->parentWidget() != window_)
        named = named->parentWidget();
      ++painted[named->objectName()];
    }
    return false;
  }

 private:
  QWidget* window_;
};

TEST_F(Desktop, AWindowAtRestPaintsOnlyItsStatusPicture) {
  start_with_cards_listed(30);
  // The pointer rests over the grid after a click on a row and one on a class, as a hand leaves it.
  QTableView* grid = c().StringGrid1;
  click_grid(3, 5);
  click_row(c().ListBox1, 0);
  QTest::mouseMove(grid->viewport(), grid->viewport()->rect().center());
  // What the clicks asked to be drawn is drawn in these turns; then nothing is, for
  // three ticks of the status picture (what a view does late after a click, as its
  // delayed scroll to the clicked cell, falls in them).
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  PaintCounter counter(&app->window);
  for (int i = 0; i < 3; ++i) {
    const int frame = form().status.status_frame;
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().status.status_frame != frame; }, 10000));
  }
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  EXPECT_GE(counter.painted[QStringLiteral("status_picture")], 3);
  counter.painted.erase(QStringLiteral("status_picture"));
  for (const auto& [name, count] : counter.painted) ADD_FAILURE() << name.toStdString() << " painted " << count << " times";

  // A notification of the folder with nothing changed mirrors the form again: nothing to draw.
  PaintCounter again(&app->window);
  app->window.refresh();
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  again.painted.erase(QStringLiteral("status_picture"));
  for (const auto& [name, count] : again.painted) ADD_FAILURE() << name.toStdString() << " painted " << count << " times on a refresh";

  // Another window taking the focus and giving it back (a box, or a window manager that
  // hands the focus about) changes nothing on the window but the frame of the control
  // that has the focus.
  QWidget other;
  other.show();
  PaintCounter focus(&app->window);
  for (int i = 0; i < 3; ++i) {
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&app->window);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(app->window.isActiveWindow());
  focus.painted.erase(QStringLiteral("status_picture"));
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("ListBox1"));
  focus.painted.erase(QStringLiteral("ListBox1"));
  focus.painted.erase(QStringLiteral("client"));  // under the frame's rounded corners
  for (const auto& [name, count] : focus.painted) ADD_FAILURE() << name.toStdString() << " painted " << count << " times on a change of focus";
}

TEST_F(Desktop, EndingOnASignalClosesTheOpenDialogAndOpensNothingAfterIt) {
  start_with_cards_listed(3);
  choose(form().K1);  // Add: a click on a row opens the entry dialog
  bool dialog_was_open = false;
  QTimer::singleShot(0, [&] {
    dialog_was_open = qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr;
    app->host.end_quietly();
  });
  click_grid(0, 5);  // returns once the dialog has been closed
  EXPECT_TRUE(dialog_was_open);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // From now on a retry is given up, a question cancelled, a file dialog and a form not shown.
  boxes.clear();
  EXPECT_FALSE(app->host.retry_box(text::sj("x")));
  EXPECT_EQ(app->host.message_box(text::sj("x"), text::sj("x"), host::Buttons::OkCancel), host::Answer::Cancel);
  app->host.file_hook = [](const QString&, const QString&) { return QStringLiteral("cards.csv"); };
  EXPECT_FALSE(app->host.open_file_dialog("CSV|*.csv", "x"));
  click_grid(0, 5);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Desktop, AClassClickDrawsWhatItChangedAndNothingElse) {
  start_with_cards_listed(30);
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  PaintCounter counter(&app->window);
  click_row(c().ListBox1, 1);  // an empty class: the grid, the list, the class name and count change
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  counter.painted.erase(QStringLiteral("status_picture"));
  // (The frame under the count, and the form, show through the labels.)
  for (const char* changed : {"StringGrid1", "ListBox1", "Label1", "Label7", "Bevel1", "client"}) counter.painted.erase(QString::fromLatin1(changed));
  // Not the menu bar, nor the window around the controls.
  for (const auto& [name, count] : counter.painted) ADD_FAILURE() << "'" << name.toStdString() << "' painted " << count << " times";
}

TEST_F(Desktop, ABoxOpensOverTheMainWindowOrBeforeItIsShownOverTheSplash) {
  start();
  app->host.answer_hook = nullptr;
  const auto parent_of_box = [&] {
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      parent = box->parentWidget();
      box->close();
    });
    app->host.message_box("x", "x", host::Buttons::Ok);
    return parent;
  };
  EXPECT_EQ(parent_of_box(), &app->window);
  app->window.hide();
  QWidget splash;
  splash.show();
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(parent_of_box(), &splash);
  app->window.show();
}

TEST_F(Desktop, ResizingTheWindowResizesTheGrid) {
  start();
  ASSERT_EQ(app->window.scale().factor, 1.0);  // the offscreen screen is 800 wide: 96 per inch
  // The form's sizes are outer sizes: the frame around the window counts.
  EXPECT_EQ(app->window.frameGeometry().size(), QSize(615, 410));
  EXPECT_EQ(c().StringGrid1->size(), QSize(590, 210));
  const QSize frame = app->window.frameGeometry().size() - app->window.size();
  app->window.resize(QSize(600, 450) - frame);
  EXPECT_EQ(form().width, 600);
  EXPECT_EQ(form().height, 450);
  EXPECT_EQ(c().StringGrid1->geometry(), QRect(8, 152, 575, 250));
  EXPECT_EQ(form().StringGrid1.visible_row_count, c().StringGrid1->viewport()->height() / 15);
}

TEST_F(Desktop, AMissingStatusPictureFallsBackToItsBuiltInCopy) {
  QImage own(12, 10, QImage::Format_RGB32);
  own.fill(Qt::red);
  ASSERT_TRUE(own.save(QString::fromStdString(dir.file("BM3.BMP")), "BMP"));
  write_file(dir.file("BM4.BMP"), "not a picture");
  start();
  EXPECT_TRUE(boxes.empty());
  const ui::qt::StatusPictures& pictures = app->window.pictures();
  EXPECT_EQ(pictures.built_in().size(), 7u);
  EXPECT_EQ(pictures.picture("BM3.BMP").size(), QSize(12, 10));
  // The copies come from assets/, built into the program.
  const QImage copy(QStringLiteral(":/pictures/BM4.BMP"));
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(pictures.picture("BM4.BMP").toImage().convertToFormat(QImage::Format_RGB32),
            copy.convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(pictures.picture("BM7.BMP").isNull());
}

TEST_F(Desktop, TheFileMenuRestoresABackupChosenInItsDialog) {
  start_with_cards_listed(3);
  const std::string three = testing_support::read_file(dir.file("QA.QAF"));
  // A second import over the first keeps the three cards as a backup.
  write_file(dir.file("cards.csv"), "2, 1,1,,a1,other,body\r\n");
  choose(form().I1);
  ASSERT_NE(testing_support::read_file(dir.file("QA.QAF")), three);
  boxes.clear();
  QString title;
  QStringList rows;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    auto* list = box->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    click_row(list, 0);
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
  });
  EXPECT_EQ(action(form().Restore1)->text(), u("バックアップから戻す(&B)..."));
  choose(form().Restore1);
  EXPECT_EQ(title, u("バックアップから戻す"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows[0].contains(u("次: CSVの読み込み"))) << rows[0].toStdString();
  ASSERT_EQ(boxes.size(), 1u);  // the confirmation, answered OK
  EXPECT_TRUE(app->forms.FormBackups.restored);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(testing_support::read_file(dir.file("QA.QAF")), three);
}

TEST_F(Desktop, VersionBoxShowsAndItsOkButtonClosesIt) {
  start();
  QString title, label;
  QSize size;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    size = box->size();
    label = box->findChild<QLabel*>(QStringLiteral("Label1"))->text();
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
  });
  choose(form().About1);
  EXPECT_EQ(title, u("Version Information"));
  EXPECT_EQ(size, QSize(307, 230));
  EXPECT_EQ(label, u("もぐら手帖version1.03"));
  EXPECT_TRUE(app->forms.Form4.closed());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // On a wider screen (80 pixels per inch) it grows by 1.2 as the other dialogs do.
  form().pixels_per_inch = 80;
  QSize picture;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    size = box->size();
    picture = box->findChild<QLabel*>(QStringLiteral("Image2"))->size();
    box->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
  });
  choose(form().About1);
  EXPECT_EQ(size, QSize(368, 276));
  EXPECT_EQ(picture, QSize(136, 126));
}

TEST_F(Desktop, HelpShowsTheFolderHelpOrTheBuiltInOneCentredAndClosesOnEscapeAndCtrlW) {
  start();
  // No fa7.HLP in the folder: the copy built into the program.
  choose(form().Help1);
  EXPECT_TRUE(boxes.empty());
  QTextBrowser* help = app->host.help_window();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->toPlainText().contains(u("fa7.HLP"))) << help->toPlainText().left(200).toStdString();
  const QPoint middle = app->window.frameGeometry().center();
  EXPECT_LE((help->frameGeometry().center() - middle).manhattanLength(), 2);
  QTest::keyClick(help, Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());

  write_file(dir.file("fa7.HLP"), "<html><body><h1>\xe3\x82\x82\xe3\x81\x90\xe3\x82\x89</h1></body></html>");
  choose(form().Help1);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->toPlainText(), u("もぐら"));
  QTest::keyClick(help, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(help->isVisible());
}

// What a box or dialog showed before it was closed with Escape.
struct Shown {
  QString caption;
  int width = 0;
  QStringList buttons;
  QStringList labels;
};

TEST_F(Desktop, BoxesAndTheFileDialogSpeakJapaneseAndShowTheirCaptionsWhole) {
  start();
  app->host.answer_hook = nullptr;
  auto watch = [](const std::function<void()>& open) {
    Shown got;
    QTimer::singleShot(0, [&got] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      got.caption = w->windowTitle();
      got.width = w->width();
      for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && !b->text().isEmpty()) got.buttons << b->text();
      }
      for (const QLabel* l : w->findChildren<QLabel*>()) got.labels << l->text();
      QTest::keyClick(w, Qt::Key_Escape);
    });
    open();
    return got;
  };
  const QFontMetrics metrics(QApplication::font());

  // The import count box: a narrow text under a caption that must not be cut.
  Shown box = watch([&] { app->host.message_box("    10", text::sj("ﾃﾞｰﾀｲﾝﾎﾟｰﾄ数"), host::Buttons::OkCancel); });
  EXPECT_EQ(box.caption, u("ﾃﾞｰﾀｲﾝﾎﾟｰﾄ数"));
  EXPECT_GE(box.width, metrics.horizontalAdvance(box.caption) + 60);
  EXPECT_EQ(box.buttons, (QStringList{u("OK"), u("キャンセル")}));
  box = watch([&] { app->host.message_box(text::sj("順序エラー 0"), text::sj("データチェック"), host::Buttons::Ok); });
  EXPECT_GE(box.width, metrics.horizontalAdvance(box.caption) + 60);

  box = watch([&] { app->host.retry_box(text::sj("読み込みエラーです")); });
  EXPECT_EQ(box.buttons, (QStringList{u("再試行(&R)"), u("中止(&A)")}));

  // Qt's own file-open dialog, in Japanese.
  box = watch([&] { app->host.open_file_dialog("CSV File |*.CSV", "Import"); });
  EXPECT_TRUE(box.buttons.contains(u("キャンセル"))) << box.buttons.join(u(" | ")).toStdString();
  EXPECT_TRUE(std::any_of(box.buttons.begin(), box.buttons.end(), [](const QString& b) { return b.contains(u("開く")); }))
      << box.buttons.join(u(" | ")).toStdString();
  EXPECT_TRUE(std::any_of(box.labels.begin(), box.labels.end(), [](const QString& l) { return l.contains(u("ファイル")); }))
      << box.labels.join(u(" | ")).toStdString();
}

TEST_F(Desktop, TheFileDialogShowsSizesTypesAndDatesWholeAndInJapanese) {
  write_file(dir.file("cards.CSV"), std::string(12'600, 'x'));
  start();
  app->host.answer_hook = nullptr;
  QStringList cut;
  QString date;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    const QModelIndex folder = list->rootIndex();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(folder) > 0 && list->isVisible(); }, 10000));
    QCoreApplication::processEvents();
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < list->model()->rowCount(folder); ++row) {
      for (int column = 1; column <= 3; ++column) {
        const QString shown = list->model()->index(row, column, folder).data().toString();
        if (metrics.horizontalAdvance(shown) + 8 > list->header()->sectionSize(column)) cut << shown;
      }
      if (list->model()->index(row, 0, folder).data().toString() == u("cards.CSV")) {
        date = list->model()->index(row, 3, folder).data().toString();
      }
    }
    dialog->reject();
  });
  app->host.open_file_dialog("CSV File |*.CSV", "Import");
  EXPECT_TRUE(cut.empty()) << cut.join(u(" | ")).toStdString();
  // As Japanese writes it whatever LANG says: the year first, in figures.
  EXPECT_TRUE(QRegularExpression(u("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$")).match(date).hasMatch()) << date.toStdString();
}

TEST_F(Desktop, OpenDialogMovesTheWorkingDirectoryToTheChosenFile) {
  start();
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("sub")));
  QString filter;
  app->host.file_hook = [&](const QString& f, const QString&) {
    filter = f;
    return QStringLiteral("sub/QA.QAF");
  };
  choose(form().Open1);
  const QString sub = QFileInfo(QString::fromStdString(dir.file("sub"))).canonicalFilePath();
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), sub);
  const QFileInfo chosen(QString::fromStdString(app->program.file.data_file_name));
  EXPECT_TRUE(chosen.isAbsolute());
  EXPECT_EQ(chosen.fileName(), u("QA.QAF"));
  EXPECT_EQ(QDir(chosen.absolutePath()).canonicalPath(), sub);
  EXPECT_EQ(filter, QString());  // Open offers every file
}

TEST(DialogFilter, PatternsMatchInAnyCase) {
  struct Case {
    const char* filter;
    const char* dialog;
  } cases[] = {
      {"CSV File |*.CSV;*.TXT", "CSV File (*.[cC][sS][vV] *.[tT][xX][tT])"},
      {"Data|QA*.QAF|All|*", "Data ([qQ][aA]*.[qQ][aA][fF]);;All (*)"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(ui::qt::dialog_filter(k.filter), u(k.dialog)) << k.filter;
}

}  // namespace

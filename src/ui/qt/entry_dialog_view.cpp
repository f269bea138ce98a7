/*
 * Builds the dialog's controls once, at places scaled from design pixels, and keeps them in step
 * with the form object, which holds the values and the handlers. The constructor sets up fields,
 * buttons and callbacks but leaves the window title and the label captions unset; refresh() copies
 * those and the field contents from the form to the screen. In the other direction, typing is
 * stored in the form at once, while a button or a pick in the third combo box runs a handler of
 * the form through forward().
 */
#include "ui/qt/entry_dialog_view.h"

#include <QFrame>
#include <QStyle>

#include "ui/qt/qt_text.h"
#include "ui/qt/version_box.h"
#include "ui/tform1.h"

namespace ui::qt {
namespace {

// The places of the dialog's controls, in design pixels of its 441 × 405 client area.
constexpr int kClientWidth = 441;
constexpr int kClientHeight = 405;
constexpr int kBaseFont = 12;
constexpr int kFieldFont = 16;
constexpr int kHeadingFont = 15;
const QRect kBevel1(8, 24, 425, 329);
const QRect kComboBox1(64, 32, 185, 24);
const QRect kComboBox2(64, 64, 97, 24);
const QRect kComboBox3(64, 96, 185, 24);
const QRect kEdit4(256, 96, 169, 24);
const QRect kEdit3(64, 128, 89, 24);
const QRect kMemo1(64, 160, 257, 73);
const QRect kMemo2(64, 240, 257, 105);
const QRect kButton3(32, 360, 41, 33);
const QRect kBitBtn1(176, 360, 89, 41);
const QRect kBitBtn2(344, 360, 57, 33);
// Cancel between OK and Print, as tall as OK.
const QRect kBitBtn3(268, 360, 72, 41);
// Label1..Label7: the labels take the width of their text.
const QPoint kLabels[7] = {{16, 40}, {16, 72}, {16, 136}, {16, 104}, {16, 168}, {16, 248}, {72, 8}};

// The note and the title key are typed in Latin letters: no input method.
void latin_only(SearchBox* edit) {
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  edit->setInputMethodHints(Qt::ImhLatinOnly);
}

}  // namespace

// The scale is read from the main form here and kept for the dialog's life, so a later change of
// pixels_per_inch does not reach an open dialog. At 80 pixels per inch the factor is 1.2 and the
// client area becomes 529 × 486.
EntryDialogView::EntryDialogView(TForm2& form, TForm1& main, QWidget* parent)
    : ModalView(form, main, parent), dialog_(form), scale_(FormScale::for_ppi(main.scaled, main.pixels_per_inch)) {
  setObjectName(QStringLiteral("Form2"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(scale_.px(kClientWidth), scale_.px(kClientHeight));
  setFont(dialog_font(scale_.px(kBaseFont)));
  // The fields get a larger font than the dialog's own, which the labels inherit: at a factor of
  // 1.2 the sizes are 19 pixels against 14.
  const QFont field_font = dialog_font(scale_.px(kFieldFont));

  // The frame first, so that it lies under the fields.
  auto* bevel = placed(new QFrame(this), "Bevel1", scale_, kBevel1);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);

  static const char* const label_names[7] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"};
  // The names, the places in kLabels and the captions in refresh() are matched by index alone, so
  // the three tables must keep one order. The labels have no text or proper size until refresh()
  // runs.
  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(label_names[i]));
    label->setTextFormat(Qt::PlainText);
    label->move(scale_.px(kLabels[i].x()), scale_.px(kLabels[i].y()));
    labels_[static_cast<std::size_t>(i)] = label;
  }
  labels_[6]->setFont(dialog_font(scale_.px(kHeadingFont)));

  combo1_ = placed(new FormComboBox(dialog_.ComboBox1, this), "ComboBox1", scale_, kComboBox1);
  combo2_ = placed(new FormComboBox(dialog_.ComboBox2, this), "ComboBox2", scale_, kComboBox2);
  combo3_ = placed(new FormComboBox(dialog_.ComboBox3, this), "ComboBox3", scale_, kComboBox3);
  // Of the three combo boxes this one alone runs a handler on a pick, and forward() lets the
  // handler's effect on other fields be shown.
  combo3_->on_picked = [this] { forward([this] { dialog_.ComboBox3Change(); }); };
  edit4_ = placed(new SearchBox(dialog_.Edit4.max_length, this), "Edit4", scale_, kEdit4);
  // Typing only stores the text; no handler runs, so the form is up to date whenever a button is
  // pressed.
  edit4_->on_edited = [this](const std::string& s) { dialog_.Edit4.text = s; };
  edit3_ = placed(new SearchBox(dialog_.Edit3.max_length, this), "Edit3", scale_, kEdit3);
  edit3_->on_edited = [this](const std::string& s) { dialog_.Edit3.text = s; };
  latin_only(edit4_);
  latin_only(edit3_);
  memo1_ = placed(new MemoBox(dialog_.memo1.max_length, this), "memo1", scale_, kMemo1);
  // Each edit reads the whole memo back into the form, which lets refresh() compare the two line
  // by line.
  memo1_->on_edited = [this] { dialog_.memo1.lines = memo1_->sjis_lines(); };
  memo2_ = placed(new MemoBox(dialog_.memo2.max_length, this), "memo2", scale_, kMemo2);
  memo2_->on_edited = [this] { dialog_.memo2.lines = memo2_->sjis_lines(); };
  for (QWidget* w : std::initializer_list<QWidget*>{combo1_, combo2_, combo3_, edit4_, edit3_, memo1_, memo2_}) {
    w->setFont(field_font);
  }

  auto* copy = placed(new QPushButton(QStringLiteral("Copy"), this), "Button3", scale_, kButton3);
  // An auto-default button takes over the Enter key while it has the focus; with this off on the
  // other buttons, OK stays the default.
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, this, [this] { forward([this] { dialog_.Button3Click(); }); });
  auto* ok = placed(new QPushButton(QStringLiteral("OK"), this), "BitBtn1", scale_, kBitBtn1);
  ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { forward([this] { dialog_.BitBtn1Click(); }); });
  auto* cancel = placed(new QPushButton(words("キャンセル"), this), "BitBtn3", scale_, kBitBtn3);
  cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] { forward([this] { dialog_.BitBtn3Click(); }); });
  auto* print = placed(new QPushButton(QStringLiteral("Print"), this), "BitBtn2", scale_, kBitBtn2);
  print->setAutoDefault(false);
  connect(print, &QPushButton::clicked, this, [this] { forward([this] { dialog_.BitBtn2Click(); }); });
  combo1_->setFocus();
}

void EntryDialogView::refresh() {
  setWindowTitle(qs(dialog_.caption));
  const Label* captions[7] = {&dialog_.Label1, &dialog_.Label2, &dialog_.Label3, &dialog_.Label4,
                              &dialog_.Label5, &dialog_.Label6, &dialog_.Label7};
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i]->setText(qs(captions[i]->caption));
    // A label outside a layout does not grow with its text, so without this a longer caption would
    // be cut off.
    labels_[i]->adjustSize();
  }
  combo1_->mirror();
  combo2_->mirror();
  combo3_->mirror();
  edit4_->show_sjis(dialog_.Edit4.text);
  edit3_->show_sjis(dialog_.Edit3.text);
  // After the user's typing the form already has the same lines, so the comparison keeps a refresh
  // from writing them back into the memo being edited.
  if (memo1_->sjis_lines() != dialog_.memo1.lines) memo1_->show_lines(dialog_.memo1.lines);
  if (memo2_->sjis_lines() != dialog_.memo2.lines) memo2_->show_lines(dialog_.memo2.lines);
}

}  // namespace ui::qt

/*
 * Builds the preset editor's controls from fixed design positions and ties them to the fields of
 * the form. Data flows two ways: typing or clicking writes straight into the form's fields without
 * a refresh, and refresh() copies captions, texts and flags back to the screen. Only the OK button
 * goes through forward(), which runs the form's handler, refreshes and ends the dialog if the form
 * has closed. The form must outlive the view, since the callbacks keep pointers into it.
 */
#include "ui/qt/preset_editor_view.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

#include "ui/qt/dialog_views.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/version_box.h"
#include "ui/tform1.h"

namespace ui::qt {
namespace {

// Design pixels of the 235 × 315 client area.
constexpr int kClientWidth = 235;
constexpr int kClientHeight = 315;
constexpr int kBaseFont = 12;
constexpr int kEditFont = 16;
const QRect kEdits[3] = {{16, 28, 201, 24}, {16, 84, 201, 24}, {152, 192, 33, 24}};
const QPoint kLabels[6] = {{16, 10}, {16, 66}, {40, 124}, {40, 148}, {40, 172}, {40, 198}};
// The boxes end at x 36 and the last four labels start at x 40, two pixels lower than the boxes.
// Those labels hold the visible text, as a caption on the box itself would have almost no room.
const QRect kChecks[4] = {{16, 122, 20, 20}, {16, 146, 20, 20}, {16, 170, 20, 20}, {16, 196, 20, 20}};
const QRect kRadioButton1(16, 232, 90, 20);
const QRect kRadioButton2(120, 232, 90, 20);
// Centred: 73 + 89 = 162, which leaves 73 of the 235 pixels on the right.
const QRect kBitBtn1(73, 264, 89, 41);

// Shows a radio button's state; both may be off, which an exclusive pair cannot show.
void show_checked(QRadioButton* button, bool checked) {
  if (button->isChecked() == checked) return;
  const bool exclusive = button->autoExclusive();
  // Qt refuses to clear the checked button of an exclusive pair. With the flag off it can be
  // cleared, and checking this button leaves its sibling alone, so the caller must clear the other
  // one itself.
  button->setAutoExclusive(false);
  button->setChecked(checked);
  button->setAutoExclusive(exclusive);
}

}  // namespace

PresetEditorView::PresetEditorView(TForm8& form, TForm1& main, QWidget* parent)
    : ModalView(form, main, parent), editor_(form), scale_(FormScale::for_ppi(main.scaled, main.pixels_per_inch)) {
  setObjectName(QStringLiteral("Form8"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(scale_.px(kClientWidth), scale_.px(kClientHeight));
  setFont(dialog_font(scale_.px(kBaseFont)));

  static const char* const label_names[6] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label7"};
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(label_names[i]));
    label->setTextFormat(Qt::PlainText);
    label->move(scale_.px(kLabels[i].x()), scale_.px(kLabels[i].y()));
    labels_[i] = label;
  }
  static const char* const edit_names[3] = {"Edit1", "Edit2", "Edit3"};
  Edit* const edit_models[3] = {&editor_.Edit1, &editor_.Edit2, &editor_.Edit3};
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    Edit* model = edit_models[i];
    // The length limit is read once here; refresh() does not pass on a later change of max_length.
    auto* edit = placed(new SearchBox(model->max_length, this), edit_names[i], scale_, kEdits[i]);
    edit->setFont(dialog_font(scale_.px(kEditFont)));
    // The pointer is captured by value, so each callback keeps its own field after the loop moves
    // on.
    edit->on_edited = [model](const std::string& s) { model->text = s; };
    edits_[i] = edit;
  }
  static const char* const check_names[4] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
  CheckBox* const check_models[4] = {&editor_.CheckBox1, &editor_.CheckBox2, &editor_.CheckBox3, &editor_.CheckBox4};
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    CheckBox* model = check_models[i];
    auto* check = placed(new QCheckBox(this), check_names[i], scale_, kChecks[i]);
    connect(check, &QCheckBox::clicked, this, [model](bool on) { model->checked = on; });
    checks_[i] = check;
  }
  and_ = placed(new QRadioButton(this), "RadioButton1", scale_, kRadioButton1);
  or_ = placed(new QRadioButton(this), "RadioButton2", scale_, kRadioButton2);
  // A click on one button clears the other through exclusiveness, so both flags are written. With
  // OR on, clicking AND stores true and false.
  connect(and_, &QRadioButton::clicked, this, [this] {
    editor_.RadioButton1.checked = and_->isChecked();
    editor_.RadioButton2.checked = or_->isChecked();
  });
  connect(or_, &QRadioButton::clicked, this, [this] {
    editor_.RadioButton1.checked = and_->isChecked();
    editor_.RadioButton2.checked = or_->isChecked();
  });

  auto* ok = placed(new QPushButton(QStringLiteral("OK"), this), "BitBtn1", scale_, kBitBtn1);
  ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  // Enter presses OK through QDialog's own key handling.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { forward([this] { editor_.BitBtn1Click(); }); });
  edits_[0]->setFocus();
}

void PresetEditorView::refresh() {
  setWindowTitle(qs(editor_.caption));
  const Label* captions[6] = {&editor_.Label1, &editor_.Label2, &editor_.Label3,
                              &editor_.Label4, &editor_.Label5, &editor_.Label7};
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i]->setText(qs(captions[i]->caption));
    // The constructor only moved the labels, so their size has to follow each new caption or the
    // text could be cut off.
    labels_[i]->adjustSize();
  }
  const Edit* edits[3] = {&editor_.Edit1, &editor_.Edit2, &editor_.Edit3};
  for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i]->show_sjis(edits[i]->text);
  const CheckBox* checks[4] = {&editor_.CheckBox1, &editor_.CheckBox2, &editor_.CheckBox3, &editor_.CheckBox4};
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    checks_[i]->setText(qs(checks[i]->caption));
    // setChecked does not emit clicked, so mirroring the form never writes back into it.
    checks_[i]->setChecked(checks[i]->checked);
  }
  and_->setText(qs(editor_.RadioButton1.caption));
  or_->setText(qs(editor_.RadioButton2.caption));
  // Off first, so that turning the other on is not undone by the pair's exclusiveness.
  if (!editor_.RadioButton1.checked) show_checked(and_, false);
  if (!editor_.RadioButton2.checked) show_checked(or_, false);
  // Going from AND to OR, and_ has been cleared above, this line does nothing and the next sets
  // or_. If both flags are false, neither button is set and the pair stays empty.
  if (editor_.RadioButton1.checked) show_checked(and_, true);
  if (editor_.RadioButton2.checked) show_checked(or_, true);
}

void PresetEditorView::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject the dialog on Escape, so the key is consumed before the base class sees
  // it. Other keys must still be passed on, or Enter would no longer reach the default button.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  ModalView::keyPressEvent(event);
}

}  // namespace ui::qt

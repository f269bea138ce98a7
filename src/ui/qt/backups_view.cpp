/*
 * Builds the backups dialog from its form and keeps the two in step. The list's current row is
 * written into the form's list box as it changes, and button presses and double clicks reach the
 * form's handlers through forward. In the other direction, refresh copies the form's label and
 * list onto the widgets.
 */
#include "ui/qt/backups_view.h"

#include <QPushButton>

#include "ui/qt/dialog_views.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/version_box.h"
#include "ui/tform1.h"

namespace ui::qt {

BackupsView::BackupsView(BackupsForm& form, TForm1& main, QWidget* parent)
    : ModalView(form, main, parent), box_(form) {
  // Positions below are design pixels; the scale turns them into screen pixels.
  const FormScale scale = FormScale::for_ppi(main.scaled, main.pixels_per_inch);
  setObjectName(QStringLiteral("FormBackups"));
  setWindowTitle(qs(box_.caption));
  setFixedSize(scale.px(420), scale.px(300));
  setFont(dialog_font(scale.px(12)));
  label_ = placed(new QLabel(this), "Label1", scale, QRect(12, 10, 396, 18));
  list_ = placed(new FormListBox(this), "ListBox1", scale, QRect(12, 32, 396, 216));
  list_->set_row_height(scale.px(16));
  connect(list_, &QListWidget::currentRowChanged, this, [this] { list_->write_back(box_.ListBox1); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { forward([this] { box_.BitBtn1Click(); }); });
  auto* restore = placed(new QPushButton(qs(box_.BitBtn1.caption), this), "BitBtn1", scale, QRect(232, 260, 85, 27));
  restore->setDefault(true);
  // The row is written back before the handler runs, so the form's list box holds the choice on
  // the screen at that moment.
  connect(restore, &QPushButton::clicked, this, [this] {
    list_->write_back(box_.ListBox1);
    forward([this] { box_.BitBtn1Click(); });
  });
  auto* cancel = placed(new QPushButton(qs(box_.BitBtn2.caption), this), "BitBtn2", scale, QRect(323, 260, 85, 27));
  connect(cancel, &QPushButton::clicked, this, [this] { forward([this] { box_.BitBtn2Click(); }); });
}

void BackupsView::refresh() {
  label_->setText(qs(box_.Label1.caption));
  list_->mirror(box_.ListBox1);
}

}  // namespace ui::qt

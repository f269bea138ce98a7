// The entry dialog "DataInput" (TForm2) on the screen: the six fields of one card, the
// heading that says what will happen to it, and the Copy, OK, Cancel and Print buttons.
// Escape, Cancel and the close box end it writing nothing.
#pragma once

#include <QLabel>
#include <QPushButton>

#include <array>

#include "ui/qt/dialog_views.h"
#include "ui/qt/form_scale.h"
#include "ui/qt/modal_view.h"
#include "ui/qt/search_box.h"
#include "ui/tform2.h"

namespace ui::qt {

class EntryDialogView : public ModalView {
  Q_OBJECT
 public:
  EntryDialogView(TForm2& form, TForm1& main, QWidget* parent);
  void refresh() override;

 private:
  TForm2& dialog_;
  FormScale scale_;
  std::array<QLabel*, 7> labels_{};  // Label1..Label7
  FormComboBox* combo1_ = nullptr;
  FormComboBox* combo2_ = nullptr;
  FormComboBox* combo3_ = nullptr;
  SearchBox* edit4_ = nullptr;
  SearchBox* edit3_ = nullptr;
  MemoBox* memo1_ = nullptr;
  MemoBox* memo2_ = nullptr;
};

}  // namespace ui::qt

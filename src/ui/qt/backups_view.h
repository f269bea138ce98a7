// The backups dialog (BackupsForm) on the screen: the list of backups and its two buttons.
#pragma once

#include <QLabel>

#include "ui/backups_form.h"
#include "ui/qt/form_list_box.h"
#include "ui/qt/modal_view.h"

namespace ui::qt {

class BackupsView : public ModalView {
  Q_OBJECT
 public:
  BackupsView(BackupsForm& form, TForm1& main, QWidget* parent);
  void refresh() override;

 private:
  BackupsForm& box_;
  QLabel* label_;
  FormListBox* list_;
};

}  // namespace ui::qt

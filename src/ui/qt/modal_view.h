// The dialog that shows a modal form of the program (the entry dialog, the definition
// dialog, the preset editor, the version box). A view mirrors its form and forwards the
// user's actions to the form's handlers; the host runs it until the form closes itself
// or the window's close box ends it.
#pragma once

#include <QDialog>

#include <functional>

#include "host/host.h"

namespace ui {
class TForm1;
struct Forms;
}  // namespace ui

namespace ui::qt {

class ModalView : public QDialog {
  Q_OBJECT
 public:
  ModalView(host::ModalForm& form, TForm1& main, QWidget* parent);

  // Shows the form's state in the dialog's controls. Called once the form has been
  // activated, and after every forwarded event.
  virtual void refresh() {}

  // Runs a handler of the form as the main window runs its own (a checked I/O failure
  // ends it with the standard error box), mirrors the form again, and ends the dialog
  // when the handler closed the form.
  void forward(const std::function<void()>& handler);

  host::ModalForm& form() { return form_; }

 protected:
  host::ModalForm& form_;
  TForm1& main_;
};

// Makes the view of one kind of form; the host owns and deletes what it returns.
using ViewFactory = std::function<ModalView*(host::ModalForm& form, Forms& forms, QWidget* parent)>;

}  // namespace ui::qt

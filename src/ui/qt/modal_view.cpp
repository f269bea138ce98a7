/*
 * Hands each handler to the main form's event, then refreshes before the closed check so the
 * handler's last changes show.
 */
#include "ui/qt/modal_view.h"

#include "ui/tform1.h"

namespace ui::qt {

ModalView::ModalView(host::ModalForm& form, TForm1& main, QWidget* parent) : QDialog(parent), form_(form), main_(main) {
  setModal(true);
}

void ModalView::forward(const std::function<void()>& handler) {
  main_.event(handler);
  refresh();
  if (form_.closed()) accept();
}

}  // namespace ui::qt

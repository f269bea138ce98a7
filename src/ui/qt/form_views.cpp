/*
 * Gives the host, under each form's name, a function that builds its view from the form, the main
 * form and a parent widget; register_dialog_views() adds further ones.
 */
#include "ui/qt/form_views.h"

#include "ui/forms.h"
#include "ui/qt/backups_view.h"
#include "ui/qt/dialog_views.h"
#include "ui/qt/version_box.h"

namespace ui::qt {

void register_form_views(QtHost& host) {
  host.register_view("TForm4", [](host::ModalForm&, Forms& forms, QWidget* parent) -> ModalView* {
    return new VersionBox(forms.Form4, forms.Form1, parent);
  });
  host.register_view("BackupsForm", [](host::ModalForm&, Forms& forms, QWidget* parent) -> ModalView* {
    return new BackupsView(forms.FormBackups, forms.Form1, parent);
  });
  register_dialog_views(host);
}

}  // namespace ui::qt

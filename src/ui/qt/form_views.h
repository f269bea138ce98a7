// The views of the program's modal forms, registered with the host by form name.
#pragma once

#include "ui/qt/qt_host.h"

namespace ui::qt {

// Registers every modal form view the program has. A form without a view is shown as a
// placeholder dialog.
void register_form_views(QtHost& host);

}  // namespace ui::qt

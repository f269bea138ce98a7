// Printing an image of a form (the entry dialog's Print button): Qt's print preview,
// whose print button asks Qt's print dialog for the printer or the PDF file.
#pragma once

#include <functional>

#include "host/host.h"

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace ui::qt {

// Shows the preview of an image of `view`, the window showing `form` (nullptr when none
// is shown), over it.
void print_form_image(host::ModalForm& form, QWidget* view);

// When set, runs instead of the preview's own event loop, with the preview made and its
// printer: for tests and scripts, which print it to a PDF file or take its picture.
extern std::function<void(QPrintPreviewDialog&, QPrinter&)> print_preview_hook;

}  // namespace ui::qt

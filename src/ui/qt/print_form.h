// Printing an image of a form (the entry dialog's Print button).
#pragma once

#include <QString>

#include <functional>

#include "host/host.h"

class QWidget;

namespace ui::qt {

// Prints an image of `view`, the window showing `form` (nullptr when none is shown).
void print_form_image(host::ModalForm& form, QWidget* view);

// When set, the image goes into the PDF file it names (nothing is printed for an empty
// name), and neither the printer nor the file dialog is used: for tests and scripts.
extern std::function<QString()> print_to_pdf_hook;

}  // namespace ui::qt

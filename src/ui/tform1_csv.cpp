// The main window's export and import commands.
#include "csv/export.h"
#include "csv/import.h"
#include "ui/tform1.h"

namespace ui {

void TForm1::E1Click() {
  // Export closes the data file and opens QA.QAF at the end, which is another file when
  // one was chosen with Open: the listed rows then name records of the old one.
  const std::optional<os::FileId> before = prog.file.open_identity();
  csv::export_command(prog.file, prog.index);
  if (prog.file.open_identity() != before) forget_listing();
  show_count();
}

void TForm1::I1Click() {
  if (csv::import_command(prog.file, prog.index)) {
    forget_listing();  // the grid's rows name records of the file that was replaced
    ListBox1.visible = true;
    ListBox3.visible = false;
  }
  file_read_all();
}

}  // namespace ui

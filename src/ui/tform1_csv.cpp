// The main window's export and import commands.
#include "csv/export.h"
#include "csv/import.h"
#include "ui/tform1.h"

namespace ui {

void TForm1::E1Click() {
  csv::export_command(prog.file, prog.index);
  show_count();
}

void TForm1::I1Click() {
  if (csv::import_command(prog.file, prog.index)) {
    ListBox1.visible = true;
    ListBox3.visible = false;
  }
  file_read_all();
}

}  // namespace ui

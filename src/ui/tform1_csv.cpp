// The main window's export and import commands.
#include <algorithm>

#include "csv/export.h"
#include "csv/import.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "text/cp932.h"
#include "ui/failure.h"
#include "ui/tform1.h"

namespace ui {
namespace {

// The question asked before a command starts, answered OK or Cancel.
bool asked_ok(host::Host& host, const std::string& question, const std::string& caption) {
  return host.message_box(question, caption, host::Buttons::OkCancel) == host::Answer::Ok;
}

}  // namespace

void TForm1::E1Click() {
  // Export closes the data file and opens QA.QAF at the end, which is another file when
  // one was chosen with Open: the listed rows then name records of the old one.
  const std::optional<os::FileId> before = prog.file.open_identity();
  os::FileLayer& fs = prog.file.fs();
  const std::string csv = os::in_folder(os::folder_of(os::full_path(fs, "QA.QAF")), "QA.CSV");
  os::FileId csv_before, csv_after;
  const bool was_there = fs.identity(csv, csv_before) == 0;
  const std::optional<std::string> question = csv::export_question(prog.file);
  const bool go_on = !question || asked_ok(prog.host, *question, csv::export_caption());
  // A walk that stops (of the file chosen, or of the data file opened again) is told
  // here; the window then goes on as after an export that wrote nothing.
  const auto exported = [&] { csv::export_command(prog.file, prog.index, go_on); };
  if (const std::optional<store::ChainStop> stop = stop_of(exported)) {
    prog.host.set_cursor(host::Cursor::Default);
    show_stop(prog.host, *stop);
  }
  if (prog.file.open_identity() != before) forget_listing();
  show_count();
  // A finished export put a new QA.CSV in place: the user is told where, and how many
  // cards it holds (one line each).
  if (fs.identity(csv, csv_after) != 0 || (was_there && csv_after == csv_before)) return;
  const std::string lines = os::read_whole_file(fs, csv);
  const auto cards = std::count(lines.begin(), lines.end(), '\n');
  prog.host.message_box(std::to_string(cards) + text::sj("件のｶｰﾄﾞを書き出しました: ") + text::from_utf8_lossy(csv),
                        text::sj("データエクスポート"), host::Buttons::Ok);
}

void TForm1::I1Click() {
  const std::optional<std::string> question = csv::import_question(prog.file);
  const bool go_on = !question || asked_ok(prog.host, *question, csv::import_caption());
  std::optional<int> made;
  // The data file opened again on a cancel is walked: a walk that stops is told here.
  const auto imported = [&] { made = csv::import_command(prog.file, prog.index, go_on); };
  if (const std::optional<store::ChainStop> stop = stop_of(imported)) show_stop(prog.host, *stop);
  if (made) {
    prog.host.message_box(std::to_string(*made), csv::import_count_caption(), host::Buttons::Ok);
    prog.host.set_cursor(host::Cursor::Default);
    forget_listing();  // the grid's rows name records of the file that was replaced
    ListBox1.visible = true;
    ListBox3.visible = false;
  }
  file_read_all();
}

}  // namespace ui

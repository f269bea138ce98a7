#include "ui/tform1.h"

#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/column_widths.h"
#include "search/fold.h"
#include "os/io_result.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "ui/backups_form.h"
#include "ui/failure.h"
#include "ui/shown_names.h"
#include "ui/tform4.h"

namespace ui {

TForm1::TForm1(app::Program& program) : prog(program) {
  caption = text::sj("もぐら手帖");
  CheckBox4.caption = "range";
  radiobutton.caption = "AND";
  RadioButton2.caption = "OR";
  RadioButton2.checked = true;
  CheckBox1.checked = CheckBox2.checked = CheckBox3.checked = true;
  Label4.caption = "count";
  Label6.caption = "found";
  Edit1.max_length = 20;
  Edit2.max_length = 20;
  Edit3.max_length = 10;
  ListBox1.multi_select = true;
  ListBox3.visible = false;
  KO1.caption = "NewFile(&N)";
  Open1.caption = "Open(&O)";
  I1.caption = "Import(&I)";
  E1.caption = "Export(&E)";
  Restore1.caption = text::sj("バックアップから戻す(&B)...");
  Exit1.caption = "Quit(&X)";
  K1.caption = "Add(&A)";
  K2.caption = "Insert(&I)";
  Delete1.caption = "DelSet(&X)";
  KX1.caption = "Delete(&D)";
  K3.caption = "Modfy(&M)";
  Show1.caption = "Show(&S)";
  Show1.checked = true;
  SeqnoN1.caption = "Seqno(&Q)";
  ClassC1.caption = "Class(&C)";
  AttributeA1.caption = "Attribute(&A)";
  TitleT1.caption = "Title(&T)";
  Noten1.caption = "Note(&N)";
  SubjectS1.caption = "Subject(&S)";
  KK1.caption = "Keyselect(&K)";
  K2M1.caption = "2stMenu(&M)";
  AimaiA1.caption = "Aimai(&A)";
  KM1.caption = "Define(&D)";
  KS1.caption = "Field(&L)";
  About1.caption = "Version(&V)";
  DatabaseD1.caption = "Database(&D)";
  Help1.caption = "Help(&H)";
  SpeedButtons[6].down = true;
}

void TForm1::run(const std::function<void()>& handler) {
  std::optional<store::ChainStop> stopped;
  const std::optional<os::IoError> failed = failure_of([&] {
    // Another program's change still at work is waited for, a killed one's rolled back,
    // before the event reads anything (folder_lock.h).
    prog.recover_folder();
    stopped = stop_of(handler);
  });
  if (stopped) {
    prog.host.set_cursor(host::Cursor::Default);
    show_stop(prog.host, *stopped);
  }
  if (!failed) return;
  prog.host.set_cursor(host::Cursor::Default);
  prog.host.io_error_box(os::error_text(*failed));
  // Another program renamed a new data file over the name: nothing was written to the
  // old one, and from now on the new one is the data file, opened as start-up does.
  if (failed->code() == os::kFileReplaced) run([this] { reopen_replaced_data_file(); });
}

void TForm1::event(const std::function<void()>& handler, Acts acts) {
  // An event inside another (a dialog's button, a timer tick while a box is open) runs
  // as it comes: a change found before it is another program's, followed once the
  // outermost event has ended; what it writes itself is seen.
  if (events_running_ > 0) {
    if (prog.folder.changed()) prog.folder.noticed = true;
    run(handler);
    prog.folder.seen();
    return;
  }
  ++events_running_;
  bool reread = false;
  run([&] { reread = follow_folder(); });
  if (!reread || acts != Acts::OnListedRows) run(handler);
  if (prog.folder.noticed) run([this] { follow_folder(); });
  prog.folder.seen();
  --events_running_;
  enable_menu_items();
}

void TForm1::enable_menu_items() {
  KS1.enabled = edit_mode == kModify;  // Define > Field edits in Modify mode only
  KX1.enabled = edit_mode == kDelSet;  // Delete deletes what DelSet marked
  // The modes that add cards are refused while a search box holds text or the preset list
  // stands in the class list's place.
  K1.enabled = K2.enabled = may_enter_add_or_insert();
}

void TForm1::open_data_file_at_start() {
  // A data file that is there but held by another program or shut is told with its
  // code; the window then goes on as with no data file, so the user knows why it is empty.
  const int code = prog.file.probe(prog.file.data_file_name);
  if (code == 0) {
    prog.file.quiz_open();
    file_read_all();
  } else if (code == os::kAccessDenied && prog.data_file_held_elsewhere()) {
    prog.host.message_box(text::sj("このﾌｫﾙﾀﾞのﾃﾞｰﾀﾌｧｲﾙはほかのもぐら手帖かmoguraが使っています。"
                                   "そちらを終えてから開き直してください"),
                          caption, host::Buttons::Ok);
  } else if (code != os::kFileNotFound) {
    prog.host.io_error_box(os::error_text(os::IoError(code)));
  }
}

void TForm1::reopen_replaced_data_file() {
  if (prog.file.handle_open()) prog.file.close_checked();
  prog.file.data_file_open = false;
  prog.index.clear();
  forget_listing();
  prog.file.data_file_name = app::kDataFileName;
  open_data_file_at_start();
  show_count();
}

// ---- Start-up and shutdown ----

void TForm1::FormCreate(int screen_width) {
  // The splash stands while everything is loaded.
  splash_visible = true;
  size_window(screen_width);
  reset_start_state();
  load_definitions();
  preset_mode = 0;
  prog.search.and_or_mode = 2;
  ListBox3.visible = false;
  // The data file of the working directory, when there is one. The status pictures are
  // loaded by the view (a missing one falls back to its built-in copy).
  prog.file.data_file_name = app::kDataFileName;
  open_data_file_at_start();
  edit_mode = kShow;
  show_count();
  // The grid's titles and the column widths saved in the header.
  stgrddrw();
  column_setup();
  splash_visible = false;
  finish_start();
}

void TForm1::size_window(int screen_width) {
  // The pixels-per-inch value scales the form.
  scaled = true;
  if (screen_width >= 600) {
    pixels_per_inch = 121;
    width = 615;
    height = 410;
    if (screen_width == 800) pixels_per_inch = 96;
    if (screen_width > 800) pixels_per_inch = 80;
  }
}

void TForm1::reset_start_state() {
  // Grid, row table, chain tables.
  StringGrid1.set_row_count(2);
  StringGrid1.fixed_rows = 1;
  std::fill(listing.row_records.begin(), listing.row_records.end(), 0);
  prog.index.clear();
  // Search and listing.
  prog.file.data_file_open = false;
  listing.current_class = 0;
  listing.selected_row = 0;
  prog.defs.preset_no = 0;
  prog.search = search::SearchState{};
  keyselect = 0;
  columns = search::ColumnFlags{};
  SeqnoN1.checked = AttributeA1.checked = SubjectS1.checked = true;
  search::fill_fold_tables();
  status.status_picture = app::kIdle;
  status.status_frame = 1;
}

void TForm1::finish_start() {
  const char* hints[] = {"", "Add", "Insert", "DeleteSet", "Delete", "Modify", "Show"};
  for (int i = 1; i <= 6; ++i) SpeedButtons[static_cast<std::size_t>(i)].hint = hints[i];
  // Editing state.
  listing.add_in_middle = 0;
  delset_first = delset_last = 0;
  class_del_first = class_del_last = 0;
  // What a backup at the end compares with.
  prog.backup_session_started();
  enable_menu_items();
}

void TForm1::load_definitions() {
  // A loader that fails ends the step there (the standard error box, through event()),
  // so each caption is set right after the list it comes from.
  qo_file_open();
  defs::fld_file_open(prog.file, prog.defs);
  Label2.caption = field_label(prog.defs, 3);
  defs::fld2_file_open(prog.file, prog.defs);
  defs::fld3_file_open(prog.file, prog.defs);
  CheckBox1.caption = attr_label(prog.defs, 1);
  CheckBox2.caption = attr_label(prog.defs, 2);
  CheckBox3.caption = attr_label(prog.defs, 3);
  defs::fld4_file_open(prog.file, prog.defs);
  rebuild_preset_menu();
}

void TForm1::FormClose() {
  // Before the widths go into the header: a session that only moved columns keeps nothing.
  prog.backup_session_ended();
  prog.save_column_widths(StringGrid1.col_widths);
}

void TForm1::Exit1Click() { close_requested = true; }

void TForm1::drawbmp() {
  picture_to_draw = status.drawbmp();
  Timer1.interval = status.interval;
}

void TForm1::About1Click() {
  if (Form4) prog.host.show_modal(*Form4);
}

void TForm1::Help1Click() { prog.host.show_help("fa7.HLP"); }

std::string TForm1::empty_state() const {
  if (prog.file.data_file_open) return std::string();
  // "NewFile(&N)" is named "NewFile", as the menu shows it.
  const auto item = [](const MenuItem& m) {
    const std::string& c = m.caption;
    return "File > " + c.substr(0, c.find("(&"));
  };
  return text::sj("ﾃﾞｰﾀﾌｧｲﾙがありません。") + item(KO1) + text::sj(" で新しく作るか、") + item(Open1) +
         text::sj(" で開くか、") + item(I1) + text::sj(" でCSVから読み込んでください");
}

// ---- Shared steps ----

void TForm1::show_count() { Label3.caption = text::right_aligned(prog.index.record_count, 6); }

void TForm1::file_read_all() {
  // A walk that stops is told here, where it stopped; the command goes on without a count.
  const std::optional<store::ChainStop> stop = stop_of([this] {
    if (prog.walk() == store::WalkResult::Loaded) show_count();
  });
  if (stop) show_stop(prog.host, *stop);
  prog.index_behind();
}

void TForm1::relist() {
  const int current = ListBox1.item_index;
  const std::vector<std::string> rows = defs::relist_classes(prog.defs);
  ListBox1.clear();
  for (const std::string& row : rows) ListBox1.add(row);
  // The current item stays on its row, so that the relisting after a class change lists
  // the class at the place the user chose, not class 0.
  if (current < ListBox1.count()) {
    ListBox1.item_index = current;
    // and stays marked, as the heading still names it.
    if (current >= 0) ListBox1.set_selected(current, true);
  }
}

void TForm1::qo_file_open() {
  prog.load_class_list();
  relist();
}

void TForm1::rebuild_preset_menu() {
  defs::rebuild_preset_titles(prog.defs);
  ListBox3.clear();
  for (int k = 1; k <= defs::kPresetCount; ++k) ListBox3.add(prog.defs.preset_titles[static_cast<std::size_t>(k)]);
}

// ---- Files ----

void TForm1::KO1Click() {
  const std::optional<std::string> question = prog.new_file_question();
  const bool go_on = !question || prog.host.message_box(*question, app::Program::new_file_caption(),
                                                        host::Buttons::OkCancel) == host::Answer::Ok;
  bool made = false;
  // The file kept on Cancel is walked: a walk that stops is told here, and the walk below
  // tells it again, as every walk of a damaged file does.
  if (const std::optional<store::ChainStop> stop = stop_of([&] { made = prog.Filenew(go_on); }))
    show_stop(prog.host, *stop);
  if (made) {
    forget_listing();
    relist();
    ListBox1.visible = true;
    ListBox3.visible = false;
  }
  prog.host.set_cursor(host::Cursor::Busy);
  prog.host.repaint("StringGrid1");
  file_read_all();
  prog.host.set_cursor(host::Cursor::Default);
}

void TForm1::Restore1Click() {
  if (!FormBackups) return;
  prog.host.show_modal(*FormBackups);
  // The data file is closed for a restore, also one that was refused.
  if (!FormBackups->restored && prog.file.data_file_open) return;
  // Every file of the folder may have changed: the class list, the labels, the presets
  // and the cards are read again, and the grid's rows name nothing any more.
  prog.load_field_lists();
  prog.load_presets();
  rebuild_preset_menu();
  qo_file_open();
  ListBox1.visible = true;
  ListBox3.visible = false;
  reopen_replaced_data_file();
}

void TForm1::Open1Click() {
  if (prog.Fileopn()) {
    forget_listing();
    ListBox1.visible = true;
    ListBox3.visible = false;
  }
  file_read_all();
}

// The rows of the grid name records of the file they were listed from. Once another file
// (or a new one) is the data file, no click may read, change or delete through them.
void TForm1::forget_listing() {
  delset_first = delset_last = 0;
  empty_grid();
}

void TForm1::DatabaseD1Click() {
  const store::CheckCounts counts = store::check_data_file(prog.file);
  for (const std::string& line : store::check_texts(counts)) {
    prog.host.message_box(line, store::check_caption(), host::Buttons::Ok);
  }
}

}  // namespace ui

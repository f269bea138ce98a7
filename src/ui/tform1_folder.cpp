// The main window follows its folder: what another program changed in the data file or
// the definition files is read again as start-up reads it, and listed again.
#include "app/let_go_behind.h"
#include "edit/entry_record.h"
#include "edit/new_card.h"
#include "os/io_result.h"
#include "ui/tform1.h"

namespace ui {

bool TForm1::follow_folder() {
  if (!prog.folder.noticed && !prog.folder.changed()) return false;
  prog.folder.noticed = false;
  // What is read from here on is the folder as it stands; a change during the reading
  // is found by the next look.
  prog.folder.seen();
  ++folder_reads;
  reload_folder();
  return true;
}

void TForm1::reload_folder() {
  prog.host.set_cursor(host::Cursor::Busy);
  const bool listed = listing.row_count > 0;
  // The rows and the marks name records and classes of the folder as it was.
  forget_listing();
  class_del_first = class_del_last = 0;
  listing.selected_row = 0;
  load_definitions();
  stgrddrw();
  // The old file's mapping is held through the reading and let go behind it: a file
  // another program replaced is freed with its last hold.
  std::shared_ptr<const void> old_pages;
  try {
    if (prog.file.mapped()) old_pages = prog.file.mapped_file();
  } catch (const os::IoError&) {
    // Nothing to hold: the old file goes with its close.
  }
  if (prog.file.handle_open()) prog.file.close_checked();
  prog.file.data_file_open = false;
  prog.index.clear();
  open_data_file_at_start();
  show_count();
  if (listed && prog.file.data_file_open) file_read_quiz();
  app::let_go_behind(std::move(old_pages));
  prog.host.set_cursor(host::Cursor::Default);
}

bool TForm1::entry_card_still_stands(std::int32_t record, const store::QuizRecord& as_read) {
  if (!prog.folder.noticed && !prog.folder.changed()) return true;
  follow_folder();
  store::DataFile& file = prog.file;
  if (file.data_file_open && record > 0 && record < file.file_records()) {
    file.read_record(record);
    if (edit::same_card(file.record_buffer, as_read)) return true;
  }
  return false;
}

bool TForm1::new_card_place_still_stands() {
  if (!prog.folder.noticed && !prog.folder.changed()) return true;
  follow_folder();
  if (!prog.file.data_file_open) return false;
  const NewCardPlace& p = new_card_place;
  if (!p.insert) return listing.row_count >= 1;
  const auto at = [this](int r) { return listing.row_records[static_cast<std::size_t>(r)]; };
  return listing.listed(p.row) && at(p.row) == p.row_card && (p.row == 1 || at(p.row - 1) == p.card_above);
}

bool TForm1::place_new_card() {
  const NewCardPlace& p = new_card_place;
  return p.insert ? edit::insert_step(prog.file, prog.index, listing, p.row, p.class_item)
                  : edit::append_step(prog.file, prog.index, listing);
}

}  // namespace ui

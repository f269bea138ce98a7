// The main window's edit modes, the routing of grid and class clicks, and Delete.
#include "edit/class_maintenance.h"
#include "edit/new_card.h"
#include "edit/range_delete.h"
#include "search/listing.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "ui/failure.h"
#include "ui/tform1.h"
#include "ui/tform2.h"
#include "ui/tform3.h"

namespace ui {

// ---- Edit modes ----

void TForm1::set_mode(int mode) {
  K1.checked = mode == kAdd;
  K2.checked = mode == kInsert;
  Delete1.checked = mode == kDelSet;
  K3.checked = mode == kModify;
  Show1.checked = mode == kShow;
  KX1.checked = false;
  const int button = mode == kAdd ? 1 : mode == kInsert ? 2 : mode == kDelSet ? 3 : mode == kModify ? 5 : 6;
  for (int i = 1; i <= 6; ++i) SpeedButtons[static_cast<std::size_t>(i)].down = i == button;
  edit_mode = mode;
}

bool TForm1::may_enter_add_or_insert() const {
  return Edit1.text.empty() && Edit2.text.empty() && Edit3.text.empty() && preset_mode != 1;
}

void TForm1::addclick() {
  if (may_enter_add_or_insert()) set_mode(kAdd);
}
void TForm1::insertclick() {
  if (may_enter_add_or_insert()) set_mode(kInsert);
}
void TForm1::delsetclick() { set_mode(kDelSet); }
void TForm1::modifyclick() { set_mode(kModify); }
void TForm1::showclick() { set_mode(kShow); }

// A speed button goes down when pressed, even when its mode is refused: the group
// keeps exactly one button down.
static void press(std::array<SpeedButton, 7>& buttons, int pressed) {
  for (int i = 1; i <= 6; ++i) buttons[static_cast<std::size_t>(i)].down = i == pressed;
}

void TForm1::SpeedButton1Click() {
  press(SpeedButtons, 1);
  addclick();
}
void TForm1::SpeedButton2Click() {
  press(SpeedButtons, 2);
  insertclick();
}
void TForm1::SpeedButton3Click() { delsetclick(); }
void TForm1::SpeedButton4Click() {
  // Delete is a command, not a mode: the button of the mode in force stays down.
  const int button = edit_mode == kAdd ? 1 : edit_mode == kInsert ? 2 : edit_mode == kDelSet ? 3 : edit_mode == kModify ? 5 : 6;
  press(SpeedButtons, button);
  delclick();
}
void TForm1::SpeedButton5Click() { modifyclick(); }
void TForm1::SpeedButton6Click() { showclick(); }

// ---- Grid clicks ----

void TForm1::restore_row_numbers() {
  for (int r = delset_first; r <= delset_last; ++r) StringGrid1.set_cell(0, r, text::right_aligned(r, 4));
}

void TForm1::mark_row_range(int r) {
  if (delset_first == 0) {
    if (r > 1) {
      delset_first = r;
      prog.host.message_box(text::right_aligned(r, 4) + text::sj("番目から削除します。"), "DelSet",
                            host::Buttons::Ok);
    }
    return;
  }
  if (delset_first > 1) {
    if (delset_last >= delset_first) restore_row_numbers();
    if (r < delset_first) {
      delset_last = delset_first;
      delset_first = r;
      if (delset_first == 1) delset_first = 2;
    } else {
      delset_last = r;
    }
    for (int row = delset_first; row <= delset_last; ++row) StringGrid1.set_cell(0, row, "----");
    prog.host.message_box(text::right_aligned(delset_first, 4) + text::sj("番目から") +
                              text::right_aligned(delset_last, 4) + text::sj("番目まで削除します。"),
                          "DelSet", host::Buttons::Ok);
  }
}

void TForm1::after_new_card_dialog() {
  if (Form2) prog.host.show_modal(*Form2);
  drawbmp();
  // Cancel, Escape and the close box wrote nothing: the folder and the rows stay.
  if (!Form2 || !Form2->wrote()) return;
  prog.host.set_cursor(host::Cursor::Busy);
  prog.host.repaint("Form1");
  file_read_all();
  if (keyselect != 1) selectall();
  prog.host.set_cursor(host::Cursor::Default);
}

void TForm1::StringGrid1Click() {
  const int r = StringGrid1.row;
  // A row that shows no card of the last listing is never acted on in these modes.
  const bool listed_row = r >= 1 && r <= listing.row_count;
  if (edit_mode != kDelSet && delset_last > 0) {
    restore_row_numbers();
    delset_first = delset_last = 0;
  }
  switch (edit_mode) {
    case kDelSet:
      if (listed_row) mark_row_range(r);
      break;
    case kAdd:
      // Search text stops the click at once, before the count is shown.
      if (!Edit1.text.empty() || !Edit2.text.empty()) return;
      if (listing.row_count == 0) break;  // nothing listed: no class to add to
      if (!edit::prepare_append_step(prog.file, prog.index, listing)) break;
      new_card_place = NewCardPlace{};
      after_new_card_dialog();
      break;
    case kShow:
      if (keyselect != 1) selectitm();
      break;
    case kModify:
      if (!listed_row) break;
      listing.selected_row = r;
      if (Form2) prog.host.show_modal(*Form2);
      // The rows show the card as OK wrote it (or where it went, given another class).
      if (Form2 && Form2->wrote()) file_read_quiz();
      break;
    case kInsert:
      if (!Edit1.text.empty() || !Edit2.text.empty()) return;
      if (!listed_row) break;
      if (!edit::prepare_insert_step(listing, r)) break;
      new_card_place = NewCardPlace{true, r, ListBox1.item_index, listing.row_records[static_cast<std::size_t>(r)],
                                    r > 1 ? listing.row_records[static_cast<std::size_t>(r - 1)] : 0};
      after_new_card_dialog();
      break;
    default: break;
  }
  show_count();
}

// ---- Class list clicks ----

namespace {

// A class command as the user meets it: its question first (Cancel does nothing), then
// the command, then the message of a refusal. True when it was done.
template <typename Run>
bool class_command_runs(host::Host& host, edit::ClassCommand command, Run run) {
  if (host.message_box(edit::class_question(command), edit::class_caption(command), host::Buttons::OkCancel) !=
      host::Answer::Ok)
    return false;
  const edit::ClassChange done = run();
  if (const std::optional<std::string> why = edit::refusal_text(done))
    host.message_box(*why, edit::class_caption(command), host::Buttons::Ok);
  return done == edit::ClassChange::Done;
}

// What a compaction came to, told before anything else the command shows.
void tell_compacted(host::Host& host, const store::Compacted& compacted) {
  for (const store::Message& m : store::compaction_messages(compacted))
    host.message_box(m.text, m.caption, host::Buttons::Ok);
}

// Rows first..last of the listing deleted, what stopped the plan or what the compaction
// came to told first. True when they were; a refusal goes on as one that deletes nothing.
bool rows_deleted(app::Program& prog, const edit::ListingState& listing, int first, int last) {
  store::Compacted compacted;
  bool deleted = false;
  if (const std::optional<store::ChainStop> stop = stop_of([&] {
        deleted = edit::delete_row_range(prog.file, prog.index, listing, first, last, &compacted);
      }))
    show_stop(prog.host, *stop);
  tell_compacted(prog.host, compacted);
  return deleted;
}

}  // namespace

void TForm1::ListBox1Click() {
  prog.host.set_cursor(host::Cursor::Busy);
  const int item = ListBox1.item_index;
  switch (edit_mode) {
    case kInsert:
      if (item >= 0 && item < defs::kClassLimit &&
          class_command_runs(prog.host, edit::ClassCommand::Insert, [&] {
            return edit::insert_class(prog.file, prog.index, prog.defs, item, listing.selected_row);
          })) {
        qo_file_open();
        showclick();
        file_read_all();
        if (keyselect != 1) selectall();
        prog.host.message_box(text::sj("クラスが挿入されました"), text::sj("クラスの挿入"), host::Buttons::Ok);
      }
      break;
    case kAdd:
      if (class_command_runs(prog.host, edit::ClassCommand::Add,
                             [&] { return edit::add_class(prog.file, prog.index, prog.defs); })) {
        show_count();  // add_class walked the chain with the new start record
        qo_file_open();
        showclick();
        prog.host.message_box(text::sj("クラスが追加されました"), text::sj("クラスの追加"), host::Buttons::Ok);
      }
      break;
    case kDelSet:
      if (prog.defs.class_count > 0) {
        class_del_first = class_del_last = 0;
        for (int i = 0; i < prog.defs.class_count && i < ListBox1.count(); ++i) {
          if (ListBox1.selected(i)) {
            if (class_del_first == 0) class_del_first = i + 1;
            class_del_last = i + 1;
          } else if (class_del_first > 0) {
            break;
          }
        }
      }
      break;
    case kShow:
      if (keyselect != 1) selectall();
      break;
    default: break;
  }
  prog.host.set_cursor(host::Cursor::Default);
}

// ---- Delete ----

void TForm1::empty_grid() {
  for (int r = 1; r <= listing.row_count; ++r) {
    for (int c = 0; c < StringGrid::kCols; ++c) StringGrid1.set_cell(c, r, std::string());
  }
  listing.row_count = 0;
  StringGrid1.set_row_count(2);
  Label7.caption = text::right_aligned(0, 6);
}

void TForm1::delclick() {
  if (edit_mode != kDelSet) {
    prog.host.set_cursor(host::Cursor::Default);
    return;
  }
  if (class_del_first > 0) {
    const edit::ClassCommand command = edit::ClassCommand::Delete;
    if (prog.host.message_box(edit::class_question(command), edit::class_caption(command), host::Buttons::OkCancel) !=
        host::Answer::Ok) {
      class_del_first = class_del_last = 0;
      return;
    }
    store::Compacted compacted;
    const edit::ClassChange done =
        edit::delete_classes(prog.file, prog.index, prog.defs, class_del_first, class_del_last, &compacted);
    tell_compacted(prog.host, compacted);
    if (done == edit::ClassChange::Cancelled) {
      class_del_first = class_del_last = 0;
      return;
    }
    if (done != edit::ClassChange::Done) {
      if (const std::optional<std::string> why = edit::refusal_text(done))
        prog.host.message_box(*why, edit::class_caption(command), host::Buttons::Ok);
      prog.host.set_cursor(host::Cursor::Default);
      return;
    }
    qo_file_open();
    class_del_first = class_del_last = 0;
    showclick();
    prog.host.message_box(text::sj("クラスが削除されました"), text::sj("クラスの削除"), host::Buttons::Ok);
    // Compaction renumbered every record: the marked rows and the listed rows describe
    // the file as it was, so neither may be used again.
    forget_listing();
    show_count();
  }
  prog.host.set_cursor(host::Cursor::Busy);
  if (delset_first == 0) {
    delset_last = 0;
    prog.host.set_cursor(host::Cursor::Default);
    return;
  }
  // Marked rows are deleted only once the user agrees; Cancel keeps them and their marks.
  if (delset_last >= delset_first &&
      prog.host.message_box(text::right_aligned(delset_first, 4) + text::sj("番目から") +
                                text::right_aligned(delset_last, 4) + text::sj("番目までを削除してよろしいですか"),
                            "DelSet", host::Buttons::OkCancel) != host::Answer::Ok) {
    prog.host.set_cursor(host::Cursor::Default);
    return;
  }
  if (rows_deleted(prog, listing, delset_first, delset_last)) {
    show_count();
    selectall();
  }
  prog.host.set_cursor(host::Cursor::Default);
  delset_first = delset_last = 0;
  delsetclick();
}

// ---- Definitions ----

void TForm1::KS1Click() {
  if (edit_mode != kModify) return;
  qo_file_open();
  if (Form3) prog.host.show_modal(*Form3);
  relist();
  rebuild_preset_menu();
}

}  // namespace ui

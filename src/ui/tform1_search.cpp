// The main window's listing, search options, grid columns and record display.
#include "app/preset_run.h"
#include "defs/presets.h"
#include "search/column_widths.h"
#include "search/listing.h"
#include "os/io_result.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "ui/failure.h"
#include "ui/shown_names.h"
#include "ui/tform1.h"

namespace ui {

// Lists the class picked in ListBox1. The class is recorded even while the data file is closed,
// but the label and the rows then stay as they were.
void TForm1::selectall() {
  prog.host.repaint("StringGrid1");
  // List items count from 0 and classes from 1, so item 2 is class 3; an index of -1 gives 0.
  listing.current_class = ListBox1.item_index + 1;
  if (!prog.file.data_file_open) return;
  Label1.caption = prog.defs.class_name(listing.current_class);
  file_read_quiz();
}

// Row 0 of the grid holds the headings, so rows[0] goes to grid row 1, and its record number to
// the same index of row_records. The grid is not resized here: a caller that needs more rows adds
// them first.
void TForm1::put_rows(const std::vector<search::ListedRow>& rows) {
  const int n = static_cast<int>(rows.size());
  for (int i = 0; i < n; ++i) {
    const int r = i + 1;
    for (int c = 0; c < StringGrid::kCols; ++c) StringGrid1.set_cell(c, r, rows[static_cast<std::size_t>(i)].cells[static_cast<std::size_t>(c)]);
    listing.row_records[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(i)].record;
  }
  listing.row_count = n;
}

// Searches with the edit boxes, prog.search and listing.current_class as they stand, so callers
// set these beforehand. The rows are gathered in a vector first, then copied to the grid and to
// row_records together.
void TForm1::file_read_quiz() {
  const search::SearchTexts texts{Edit1.text, Edit2.text, Edit3.text};
  // The rows of the previous listing are emptied first.
  for (int r = 1; r <= listing.row_count; ++r) {
    for (int c = 0; c < StringGrid::kCols; ++c) StringGrid1.set_cell(c, r, std::string());
  }
  // Taken before the grid is refilled and resized; show mode scrolls back to it below.
  const int remembered_top = StringGrid1.top_row;
  listing.row_count = 0;
  std::vector<search::ListedRow> rows;
  try {
    // A walk stopped by damage lists the rows it reached: the damage is told first.
    if (const std::optional<store::ChainStop> stop = stop_of([&] {
          search::file_read_quiz_into(rows, prog.file, prog.index, shown_definitions(prog.defs), prog.search,
                                      texts, listing.current_class, prog.candidates());
        }))
      show_stop(prog.host, *stop);
  } catch (const os::IoError&) {
    // The rows listed before the failure stay, in the rows the grid has; the found count
    // and the number of grid rows keep their old values.
    put_rows(rows);
    throw;
  }
  const int n = static_cast<int>(rows.size());
  // The grid only grows here, to make room before the rows are written; 30 rows need 31 with the
  // heading. Cutting it to the exact size waits until the rows are in and is not reached when
  // nothing was found.
  if (n > 0 && StringGrid1.row_count() < n + 1) StringGrid1.set_row_count(n + 1);
  put_rows(rows);
  Label7.caption = text::right_aligned(n, 6);
  if (n == 0) {
    // This picture lasts only while the message is up, whereas kFound below stays set on return.
    status.status_picture = app::kNothingFound;
    prog.host.message_box(text::sj("ﾃﾞｰﾀが見つかりません"), text::sj("検索結果"), host::Buttons::Ok);
    status.status_picture = app::kIdle;
    return;
  }
  StringGrid1.set_row_count(n + 1);
  switch (edit_mode) {
    case kAdd:
      if (StringGrid1.visible_row_count < n) StringGrid1.top_row += 1;
      break;
    case kShow:
      // The old scroll position is kept while it lies inside the new listing. Otherwise, with 30
      // rows found and an old top of 40, the top becomes 20; with 11 rows or fewer it becomes 1.
      if (remembered_top < n) {
        StringGrid1.top_row = remembered_top;
      } else if (n - 10 > 1) {
        StringGrid1.top_row = n - 10;
      } else {
        StringGrid1.top_row = 1;
      }
      if (!texts.k1.empty() || !texts.k2.empty() || !texts.note.empty()) status.status_picture = app::kFound;
      break;
    default: break;
  }
  // Applied in every edit mode. At least one row exists here, as an empty result has already
  // returned, so the top ends within 1..n.
  if (StringGrid1.top_row < 1) StringGrid1.top_row = 1;
  if (StringGrid1.top_row > n) StringGrid1.top_row = n;
}

void TForm1::ListBox1KeyPress() { selectall(); }

// The mode is tested first because ListBox1Click runs class commands in the add and insert modes;
// only in show mode does it list the class.
void TForm1::KeywordEnter() {
  if (edit_mode != kShow || !ListBox1.visible || ListBox1.item_index < 0) return;
  ListBox1Click();
}

// Flags mirror their controls: the box has already changed when the click arrives.
void TForm1::toggle_attr(int which) {
  // Slot 0 is a null filler so that which matches the control numbers; it must be 1 to 4.
  int* flags[] = {nullptr, &prog.search.search_attr1, &prog.search.search_attr2, &prog.search.search_attr3,
                  &prog.search.search_range};
  CheckBox* boxes[] = {nullptr, &CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4};
  int& flag = *flags[which];
  flag = flag == 1 ? 0 : 1;
  boxes[which]->checked = flag == 1;
}

void TForm1::CheckBox1Click() { toggle_attr(1); }
void TForm1::CheckBox2Click() { toggle_attr(2); }
void TForm1::CheckBox3Click() { toggle_attr(3); }
void TForm1::CheckBox4Click() { toggle_attr(4); }

void TForm1::radiobuttonClick() {
  prog.search.and_or_mode = 1;
  radiobutton.checked = true;
  RadioButton2.checked = false;
}

void TForm1::RadioButton2Click() {
  prog.search.and_or_mode = 2;
  RadioButton2.checked = true;
  radiobutton.checked = false;
}

void TForm1::AimaiA1Click() {
  prog.search.aimai = prog.search.aimai == 1 ? 0 : 1;
  AimaiA1.checked = prog.search.aimai == 1;
}

// While keyselect is 1, clicks in show mode neither list a class nor show a card. The key press
// handlers call selectall and selectitm without testing it, so the keyboard still does both.
void TForm1::KK1Click() {
  keyselect = keyselect == 1 ? 0 : 1;
  KK1.checked = keyselect == 1;
}

// The check boxes and radio buttons follow the flags of the search state.
void TForm1::mirror_search_controls() {
  CheckBox1.checked = prog.search.search_attr1 == 1;
  CheckBox2.checked = prog.search.search_attr2 == 1;
  CheckBox3.checked = prog.search.search_attr3 == 1;
  CheckBox4.checked = prog.search.search_range == 1;
  radiobutton.checked = prog.search.and_or_mode == 1;
  // Any value but 1 shows as RadioButton2, so exactly one of the two buttons is on.
  RadioButton2.checked = prog.search.and_or_mode != 1;
}

void TForm1::reset_search_controls() {
  app::reset_search(prog.search);
  mirror_search_controls();
}

// Swaps the class list and the preset list. Leaving preset mode also resets the search flags;
// entering need not, since each pick in ListBox3 resets them. Edit3 keeps its text both ways.
void TForm1::K2M1Click() {
  if (preset_mode == 0) {
    ListBox1.visible = false;
    ListBox3.visible = true;
    preset_mode = 1;
    Edit1.text.clear();
    Edit2.text.clear();
    K2M1.checked = true;
  } else {
    ListBox3.visible = false;
    ListBox1.visible = true;
    preset_mode = 0;
    reset_search_controls();
    Edit1.text.clear();
    Edit2.text.clear();
    K2M1.checked = false;
  }
}

void TForm1::ListBox3Click() {
  prog.host.repaint("StringGrid1");
  prog.host.set_cursor(host::Cursor::Busy);
  reset_search_controls();
  // Cleared before the preset is applied, which receives the class by reference, so no class from
  // an earlier listing carries over.
  listing.current_class = 0;
  // With nothing picked, an index of -1 gives 0 and is turned away below.
  const int p = ListBox3.item_index + 1;
  if (!prog.file.data_file_open || p < 1 || p > defs::kPresetCount) {
    prog.host.set_cursor(host::Cursor::Default);
    return;
  }
  search::SearchTexts texts{Edit1.text, Edit2.text, Edit3.text};
  app::apply_preset(defs::read_preset(prog.defs.preset_lines[static_cast<std::size_t>(p)]), prog.search, texts,
                    listing.current_class);
  mirror_search_controls();
  // file_read_quiz takes its texts from the edit boxes, so the preset's keys must be there before
  // it runs.
  Edit1.text = texts.k1;
  Edit2.text = texts.k2;
  Label1.caption = prog.defs.preset_titles[static_cast<std::size_t>(p)];
  file_read_quiz();
  prog.host.set_cursor(host::Cursor::Default);
}

// ---- Grid ----

void TForm1::stgrddrw() {
  StringGrid1.fixed_rows = 1;
  StringGrid1.set_row_count(2);
  const defs::Definitions& d = prog.defs;
  StringGrid1.set_cell(0, 0, "Seqno");
  StringGrid1.set_cell(1, 0, field_label(d, 1));
  StringGrid1.set_cell(2, 0, field_label(d, 2));
  // Labels 3 and 4 change places here: grid column 3 is the title and column 4 the note, the order
  // column_flags also follows.
  StringGrid1.set_cell(3, 0, field_label(d, 4));
  StringGrid1.set_cell(4, 0, field_label(d, 3));
  StringGrid1.set_cell(5, 0, field_label(d, 5));
}

// The position in this array is the grid column, and column_items must keep the same order,
// because toggle_column and column_setup index both with one number.
std::array<int*, 6> TForm1::column_flags() {
  return {&columns.show_seqno, &columns.show_class, &columns.show_attribute,
          &columns.show_title, &columns.show_note,  &columns.show_subject};
}

std::array<MenuItem*, 6> TForm1::column_items() {
  return {&SeqnoN1, &ClassC1, &AttributeA1, &TitleT1, &Noten1, &SubjectS1};
}

void TForm1::column_setup() {
  for (int k = 0; k < 6; ++k) StringGrid1.col_widths[static_cast<std::size_t>(k)] = search::kStartWidths[static_cast<std::size_t>(k)];
  const std::array<std::optional<int>, 6> saved = prog.saved_column_widths();
  for (int k = 0; k < 6; ++k) {
    if (saved[static_cast<std::size_t>(k)]) StringGrid1.col_widths[static_cast<std::size_t>(k)] = *saved[static_cast<std::size_t>(k)];
  }
  const auto flags = column_flags();
  const auto items = column_items();
  for (std::size_t k = 0; k < 6; ++k) {
    // A width of 1 marks a hidden column, so the flags and menu checks are derived from the
    // widths, saved ones included.
    const bool shown = StringGrid1.col_widths[k] != 1;
    *flags[k] = shown ? 1 : 0;
    items[k]->checked = shown;
  }
}

void TForm1::toggle_column(int col) {
  const auto k = static_cast<std::size_t>(col);
  int& flag = *column_flags()[k];
  MenuItem& item = *column_items()[k];
  if (flag == 1) {
    item.checked = false;
    flag = 0;
    StringGrid1.col_widths[k] = 1;
  } else {
    item.checked = true;
    flag = 1;
    // Showing a column again gives it the standard width, not the one it had before it was hidden.
    StringGrid1.col_widths[k] = search::kShownWidths[k];
  }
}

void TForm1::SeqnoN1Click() { toggle_column(0); }
void TForm1::ClassC1Click() { toggle_column(1); }
void TForm1::AttributeA1Click() { toggle_column(2); }
void TForm1::TitleT1Click() { toggle_column(3); }
void TForm1::Noten1Click() { toggle_column(4); }
void TForm1::SubjectS1Click() { toggle_column(5); }

void TForm1::FormResize() {
  StringGrid1.width = width - 25;
  StringGrid1.height = height - 200;
}

// Remembers the row for later commands, such as inserting a class or copying a card in Form2, then
// shows its card.
void TForm1::selectitm() {
  // A row that shows no card of the listing shows nothing and changes nothing.
  if (listing.listed(StringGrid1.row)) listing.selected_row = StringGrid1.row;
  const std::optional<search::RecordDisplay> shown =
      search::read_record_display(prog.file, shown_definitions(prog.defs), columns, prog.search, listing.row_records,
                                  StringGrid1.row, listing.row_count);
  if (!shown) return;
  status.status_picture = app::kShowing;
  prog.host.message_box(shown->text, shown->caption, host::Buttons::Ok);
  status.status_picture = app::kIdle;
}

void TForm1::StringGrid1KeyPress() { selectitm(); }

}  // namespace ui

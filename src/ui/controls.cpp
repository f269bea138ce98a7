/*
 * Holds the state of the controls as plain data, changed by the forms and read back by the views.
 * ListBox and StringGrid raise a revision on each accepted change, so a view compares that number
 * instead of the contents. Indexes out of range are ignored or answered with an empty string, so
 * callers need no check of their own.
 */
#include "ui/controls.h"

namespace ui {

void ListBox::clear() {
  items_.clear();
  selected_.clear();
  item_index = -1;
  ++revision_;
}

void ListBox::add(std::string item) {
  items_.push_back(std::move(item));
  selected_.push_back(false);
  ++revision_;
}

// Raises the revision even when the row already had this state, so a view may redraw without a
// visible change.
void ListBox::set_selected(int row, bool on) {
  if (row < 0 || row >= count()) return;
  selected_[static_cast<std::size_t>(row)] = on;
  ++revision_;
}

void ComboBox::pick(int item) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return;
  item_index = item;
  text = items_[static_cast<std::size_t>(item)];
}

std::string Memo::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

// Cuts only at a CR LF pair; a lone CR or LF stays inside its line. "a\r\nb" gives two lines,
// "a\r\n" gives "a" and an empty one, and an empty text gives none.
void Memo::set_text(std::string_view t) {
  lines.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t crlf = t.find("\r\n", start);
    if (crlf == std::string_view::npos) {
      lines.emplace_back(t.substr(start));
      break;
    }
    lines.emplace_back(t.substr(start, crlf - start));
    start = crlf + 2;
  }
  if (t.empty()) lines.clear();
}

StringGrid::StringGrid() : cells_(5) {}

// Keeps at least one row and pulls the current and top row back inside: from 5 rows to 3, a
// current row of 4 becomes 2.
void StringGrid::set_row_count(int rows) {
  if (rows < 1) rows = 1;
  cells_.resize(static_cast<std::size_t>(rows));
  if (row >= rows) row = rows - 1;
  if (top_row >= rows) top_row = rows - 1;
  ++revision_;
}

const std::string& StringGrid::cell(int col, int r) const {
  static const std::string empty;
  if (col < 0 || col >= kCols || r < 0 || r >= row_count()) return empty;
  return cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
}

void StringGrid::set_cell(int col, int r, std::string text) {
  if (col < 0 || col >= kCols || r < 0 || r >= row_count()) return;
  cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] = std::move(text);
  ++revision_;
}

}  // namespace ui

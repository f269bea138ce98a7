// Control models: the state of the window controls the forms work with, without any
// toolkit. The Qt views mirror these and forward events to the forms' handlers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Every text of a control is Shift-JIS bytes.

struct Label {
  std::string caption;
};

struct Edit {
  std::string text;
  std::size_t max_length = 0;  // typing limit in bytes, 0 for none (enforced at input)
  bool visible = true;
};

struct CheckBox {
  std::string caption;
  bool checked = false;
};

struct RadioButton {
  std::string caption;
  bool checked = false;
};

struct MenuItem {
  std::string caption;
  bool checked = false;
  bool enabled = true;
};

struct SpeedButton {
  std::string hint;
  bool down = false;
};

struct Timer {
  int interval = 1000;
  bool enabled = true;
};

// A list box with a current item and, when multi-select is on, selected rows.
class ListBox {
 public:
  bool visible = true;
  bool multi_select = false;
  int item_index = -1;  // the current item, -1 for none

  const std::vector<std::string>& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
  void clear();
  void add(std::string item);
  bool selected(int row) const { return row >= 0 && row < count() && selected_[static_cast<std::size_t>(row)]; }
  void set_selected(int row, bool on);
  std::uint64_t revision() const { return revision_; }

 private:
  std::vector<std::string> items_;
  std::vector<bool> selected_;
  std::uint64_t revision_ = 0;
};

// A combo box with an edit box: its text, and the item picked from its list (-1 for none).
class ComboBox {
 public:
  std::string text;
  int item_index = -1;

  const std::vector<std::string>& items() const { return items_; }
  void clear() {
    items_.clear();
    item_index = -1;
    text.clear();
  }
  void add(std::string item) { items_.push_back(std::move(item)); }
  // Picking an item from the list sets the text too.
  void pick(int item);

 private:
  std::vector<std::string> items_;
};

// A multi-line memo; lines are kept apart, the text joins them with CR LF.
class Memo {
 public:
  std::vector<std::string> lines;
  std::size_t max_length = 0;

  std::string text() const;
  void set_text(std::string_view text);
  void clear() { lines.clear(); }
};

// The string grid: cells by column and row, fixed title rows, the current and top row.
class StringGrid {
 public:
  static constexpr int kCols = 6;

  StringGrid();
  int row_count() const { return static_cast<int>(cells_.size()); }
  void set_row_count(int rows);
  int fixed_rows = 1;
  int row = 1;      // the current row
  int top_row = 1;  // the first scrollable row in the window
  int visible_row_count = 12;  // whole rows that fit into the window below the fixed rows
  int width = 569;
  int height = 200;
  std::array<int, kCols> col_widths{66, 66, 66, 66, 66, 66};

  const std::string& cell(int col, int r) const;
  void set_cell(int col, int r, std::string text);
  // Changes of cells or rows, so that a view can tell when to redraw.
  std::uint64_t revision() const { return revision_; }

 private:
  std::vector<std::array<std::string, kCols>> cells_;
  std::uint64_t revision_ = 0;
};

}  // namespace ui

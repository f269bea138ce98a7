// The result grid StringGrid1 on the screen: a table model that reads the form's grid
// cells, and the table view that shows them.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <cstdint>
#include <functional>

#include "ui/controls.h"

namespace ui::qt {

// Row 0 of the form's grid is the title row (the header here); grid row r + 1 is table
// row r. Cells are read when drawn, so a 5000-row listing costs only its visible rows.
class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  GridModel(const StringGrid& grid, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Brings the table up to the grid after its cells or rows changed; true when they had.
  // Rows are inserted and removed rather than the model reset, so that the header keeps
  // the widths and the order the user gave its columns.
  bool sync();

 private:
  const StringGrid& grid_;
  std::uint64_t seen_ = ~std::uint64_t{0};
  int rows_ = 0;
};

class GridView : public QTableView {
  Q_OBJECT
 public:
  explicit GridView(QWidget* parent);
  // Lays out rows and scroll bars at once (after the row count changed), so that the
  // top row can be set right away.
  void settle();
  // Whole rows that fit below the title row.
  int whole_visible_rows() const;
  // Rows are chosen whole: bringing a cell into view moves the rows only, never the
  // columns, so Seqno and the attribute stay where the user scrolled them.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  // A line shown across the empty rows (what to do first, while no data file is open);
  // none when empty.
  void set_empty_text(const QString& text);

  // A character key (letters, digits, Enter, Backspace, Escape...) typed in the grid.
  std::function<void()> on_character_key;
  // The rows area changed its size (the window, or a scroll bar coming or going).
  std::function<void()> on_resized;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // Scrolled to the end, the rows still start at the title row: the top row is whole and
  // the room left below the last row stays empty.
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void keep_top_row_whole();
  QString empty_text_;
};

// True for a key press that types a character rather than moving or editing.
bool is_character_key(const QKeyEvent& event);

}  // namespace ui::qt

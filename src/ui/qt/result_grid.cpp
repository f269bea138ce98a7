/*
 * Shows the form's grid through a model that keeps only a row count and the last revision seen,
 * and reads cell text from the grid on request. After the grid changes, sync() must run before the
 * view learns of new rows or text; settle() then brings the scroll range up to date at once. The
 * view adjusts the stock table's scrolling, dragging and painting, and hands character keys and
 * size changes to optional callbacks.
 */
#include "ui/qt/result_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>

#include "ui/qt/qt_text.h"

namespace ui::qt {

GridModel::GridModel(const StringGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : StringGrid::kCols; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return qs(grid_.cell(index.column(), index.row() + grid_.fixed_rows));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return qs(grid_.cell(section, 0));
  return section + 1;
}

// An unchanged revision costs one comparison. The revision does not tell which cells changed, so
// otherwise the whole table and its titles are announced as changed.
bool GridModel::sync() {
  if (grid_.revision() == seen_) return false;
  seen_ = grid_.revision();
  const int rows = std::max(0, grid_.row_count() - grid_.fixed_rows);
  if (rows > rows_) {
    // Both ends of the range are inclusive and rows_ changes between begin and end, as Qt
    // requires: going from 3 rows to 5 inserts rows 3 to 4.
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows(QModelIndex(), rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, StringGrid::kCols - 1), {Qt::DisplayRole});
  emit headerDataChanged(Qt::Horizontal, 0, StringGrid::kCols - 1);
  return true;
}

namespace {

// Column titles with the narrow margins of the form's grid: "Seqno" fits its 32 pixels.
class TitleStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_HeaderMargin) return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

GridView::GridView(QWidget* parent) : QTableView(parent) {
  auto* style = new TitleStyle;
  // setStyle() does not take ownership, so the view is made the parent that deletes the style.
  style->setParent(this);
  horizontalHeader()->setStyle(style);
}

void GridView::settle() {
  doItemsLayout();
  updateGeometries();
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // A row wholly on the screen needs nothing: the view would scroll sideways to the cell
  // and back, and redraw the grid for it half a second after every click.
  const QRect cell = visualRect(index);
  if (hint == EnsureVisible && cell.isValid() && cell.top() >= 0 && cell.bottom() < viewport()->height()) return;
  QScrollBar* sideways = horizontalScrollBar();
  const int kept = sideways->value();
  QTableView::scrollTo(index, hint);
  sideways->setValue(kept);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  // A drag that reaches the left or right edge goes on choosing rows; it does not scroll
  // the columns as a drag at the top or bottom edge scrolls the rows.
  const double margin = autoScrollMargin() + 1;
  const QPointF at = event->position();
  // With a margin of 17 and a width of 400, x = 395 becomes 383, short of the zone that scrolls
  // sideways. The inner max keeps the upper bound from falling below the lower one in a very
  // narrow view, which std::clamp forbids.
  const double x = std::clamp(at.x(), margin, std::max(margin, viewport()->width() - margin));
  if (x == at.x()) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  QMouseEvent inside(event->type(), QPointF(x, at.y()), event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers(), event->pointingDevice());
  QTableView::mouseMoveEvent(&inside);
  event->setAccepted(inside.isAccepted());
}

void GridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  keep_top_row_whole();
}

void GridView::updateGeometries() {
  QTableView::updateGeometries();
  keep_top_row_whole();
}

// At its end the stock table lines the last row up with the bottom edge, cutting the top row. With
// 30 rows of 20 pixels in a height of 110, its offset would be 490; row 25 at the top makes it
// 500, leaving 10 pixels empty below. The bar's value serves as a row number here, so this relies
// on scrolling by rows. Both scrolling and relayout set the offset anew, so both call this
// afterwards.
void GridView::keep_top_row_whole() {
  const QScrollBar* bar = verticalScrollBar();
  QHeaderView* rows = verticalHeader();
  if (rows->count() == 0 || bar->value() != bar->maximum()) return;
  const int top = rows->sectionPosition(bar->value());
  if (rows->offset() != top) {
    rows->setOffset(top);
    viewport()->update();
  }
}

int GridView::whole_visible_rows() const {
  const int h = verticalHeader()->defaultSectionSize();
  return h > 0 ? viewport()->height() / h : 0;
}

bool is_character_key(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString t = event.text();
  if (t.isEmpty()) return false;
  const QChar c = t.at(0);
  if (c == QChar('\t') || c.unicode() == 0x7F) return false;  // Tab moves, Delete edits
  // Of the control characters only Enter, Backspace and Escape count as typed.
  if (c.unicode() < 0x20) return c == QChar('\r') || c == QChar('\b') || c.unicode() == 0x1B;
  return true;
}

bool GridView::viewportEvent(QEvent* event) {
  // The table handles the resize first, so the callback finds its geometry already updated.
  const bool done = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize && on_resized) on_resized();
  return done;
}

void GridView::keyPressEvent(QKeyEvent* event) {
  if (is_character_key(*event) && on_character_key) {
    on_character_key();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void GridView::set_empty_text(const QString& text) {
  if (text == empty_text_) return;
  empty_text_ = text;
  viewport()->update();
}

void GridView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // The text is painted over the table whatever its row count; the caller clears it once there are
  // rows to show.
  if (empty_text_.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const int margin = fontMetrics().height();
  painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                   Qt::AlignCenter | Qt::TextWordWrap, empty_text_);
}

}  // namespace ui::qt

/*
 * Shows a ListBox of the form in a Qt list and carries the user's choice back. mirror() copies
 * form to screen with signals held, so that its own changes are not taken for the user's;
 * write_back() copies screen to form. A key press calls one callback before the list handles it
 * and another after.
 */
#include "ui/qt/form_list_box.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "ui/qt/qt_text.h"
#include "ui/qt/result_grid.h"

namespace ui::qt {
namespace {

// Rows of the list box's own height, whatever the font asks for.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  RowHeightDelegate(const int& height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  const int& height_;
};

}  // namespace

FormListBox::FormListBox(QWidget* parent) : QListWidget(parent) {
  setUniformItemSizes(true);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  // The delegate holds a reference to row_height_, so a new height needs no new delegate, only the
  // fresh layout that set_row_height() asks for.
  setItemDelegate(new RowHeightDelegate(row_height_, this));
}

void FormListBox::set_row_height(int pixels) {
  row_height_ = pixels;
  doItemsLayout();
}

void FormListBox::mirror(const ListBox& box) {
  const bool was_blocked = blockSignals(true);
  // The selection model sends signals of its own, which blocking the widget does not stop.
  selectionModel()->blockSignals(true);
  // With the selection's signals held the view does not repaint by itself: it is told
  // when something it shows changed, and only then (a window at rest draws nothing).
  bool changed = false;
  if (box.revision() != seen_) {
    seen_ = box.revision();
    changed = true;
    // With an equal count the rows are rewritten in place instead of being cleared and built
    // again.
    if (count() != box.count()) {
      clear();
      for (const std::string& item : box.items()) addItem(qs(item));
    } else {
      for (int i = 0; i < box.count(); ++i) item(i)->setText(qs(box.items()[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < count(); ++i) item(i)->setSelected(box.selected(i));
  }
  if (currentRow() != box.item_index) {
    changed = true;
    if (box.item_index >= 0 && box.item_index < count()) {
      // NoUpdate moves the current row alone; otherwise it would disturb the selection just copied
      // from the form.
      setCurrentRow(box.item_index, QItemSelectionModel::NoUpdate);
    } else {
      setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    }
  }
  if (!box.multi_select) {
    // A single-choice list shows its current row as the chosen one.
    for (int i = 0; i < count(); ++i) {
      if (item(i)->isSelected() != (i == box.item_index)) {
        item(i)->setSelected(i == box.item_index);
        changed = true;
      }
    }
  }
  selectionModel()->blockSignals(false);
  blockSignals(was_blocked);
  if (changed) viewport()->update();
  if (isVisible() != box.visible) setVisible(box.visible);
}

void FormListBox::write_back(ListBox& box) const {
  // A row the form does not have counts as none: with 3 rows in the form and row 4 current here,
  // item_index becomes -1.
  box.item_index = currentRow() < box.count() ? currentRow() : -1;
  for (int i = 0; i < box.count() && i < count(); ++i) {
    if (box.selected(i) != item(i)->isSelected()) box.set_selected(i, item(i)->isSelected());
  }
}

void FormListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const QRect row = visualRect(index);
  if (hint == EnsureVisible && row.isValid() && row.top() >= 0 && row.bottom() < viewport()->height()) return;
  QListWidget::scrollTo(index, hint);
}

void FormListBox::keyPressEvent(QKeyEvent* event) {
  if (is_character_key(*event) && on_character_key) on_character_key();
  QListWidget::keyPressEvent(event);
  if (on_key_done) on_key_done();
}

}  // namespace ui::qt

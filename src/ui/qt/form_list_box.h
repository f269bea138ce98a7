// A list box of the main window (the class list, the preset list) on the screen.
#pragma once

#include <QListWidget>

#include <cstdint>
#include <functional>

#include "ui/controls.h"

namespace ui::qt {

class FormListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit FormListBox(QWidget* parent);

  // Every row this many pixels high.
  void set_row_height(int pixels);

  // Shows the rows, selection and current row of the form's list box.
  void mirror(const ListBox& box);
  // Writes the current row and the selected rows into the form's list box.
  void write_back(ListBox& box) const;

  // A character key, called before the list moves its selection for it.
  std::function<void()> on_character_key;
  // After any key has been handled by the list (its selection may have moved).
  std::function<void()> on_key_done;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Nothing for a row already wholly shown (a click's delayed scroll redraws nothing).
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  int row_height_ = 15;
  std::uint64_t seen_ = ~std::uint64_t{0};
};

}  // namespace ui::qt

// The views of the three dialogs (the entry dialog TForm2, the definition dialog TForm3,
// the preset editor TForm8), and the controls they share: a memo whose typing limit counts
// Shift-JIS bytes, a combo box over a form's ComboBox, and the placing of controls at the
// form's design pixels.
#pragma once

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/form_scale.h"
#include "ui/qt/qt_host.h"

class QKeyEvent;

namespace ui::qt {

// Registers the views of TForm2, TForm3 and TForm8 with the host.
void register_dialog_views(QtHost& host);

// A memo on the screen. Its paragraphs are the lines of the form's Memo. With a byte limit,
// an edit that would make the lines, joined by CR LF, longer than the limit in Shift-JIS is
// refused; a character Shift-JIS (CP932) cannot store is always refused; either way the
// text stays as it was and a hint appears beside the memo.
class MemoBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  MemoBox(std::size_t max_bytes, QWidget* parent);

  // Shows the lines without counting as an edit.
  void show_lines(const std::vector<std::string>& lines);
  // The paragraphs as Shift-JIS. A paragraph still as shown keeps its stored bytes, also
  // where they are no character (shown as U+FFFD); in an edited one such a mark is dropped.
  std::vector<std::string> sjis_lines() const;
  // The lines as the memo displays them: a paragraph wrapped at the memo's width gives one
  // line for each displayed row.
  std::vector<std::string> displayed_lines() const;
  // The hint shown for the last refused edit; empty when the last edit passed.
  const QString& last_hint() const { return last_hint_; }

  // Called after each edit by the user that passed.
  std::function<void()> on_edited;
  // Set for a memo whose lines are lines of a text file (the definition dialog's): a
  // character that would end the line there (CR, byte 1A) is refused as an unstorable one.
  bool text_file_lines = false;

 protected:
  // Shift+Enter breaks the line like Enter: a line separator within a line has no place in
  // Shift-JIS text.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void check_edit();
  std::string paragraph_bytes(int block, const QString& text) const;
  std::vector<std::string> segment_bytes(int block, const QString& text, const std::vector<int>& starts) const;
  std::size_t stored_size(const std::vector<std::string>& lines) const;

  std::size_t max_bytes_;
  std::vector<std::string> shown_;  // the lines last shown from the form
  QString accepted_;                // the text after the last edit that passed
  std::size_t accepted_size_ = 0;
  int accepted_cursor_ = 0;
  int updating_ = 0;
  QString last_hint_;
};

// An editable combo box over a form's ComboBox: picking an item from the list sets the
// form's item and text (and calls on_picked); typing sets only its text.
class FormComboBox : public QComboBox {
  Q_OBJECT
 public:
  FormComboBox(ComboBox& model, QWidget* parent);
  // Shows the items, the picked item and the text of the form's combo box.
  void mirror();

  std::function<void()> on_picked;

 private:
  ComboBox& model_;
  std::vector<std::string> shown_items_;
  std::string shown_text_;
};

// Puts a dialog's control at its design place, scaled, under the form's name of it.
template <class W>
W* placed(W* widget, const char* name, const FormScale& scale, QRect design) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(scale.px(design.x()), scale.px(design.y()), scale.px(design.width()),
                      scale.px(design.height()));
  return widget;
}

}  // namespace ui::qt

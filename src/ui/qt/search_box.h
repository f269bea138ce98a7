// An edit box whose typing limit counts the bytes the text takes in Shift-JIS, and which
// refuses characters Shift-JIS (CP932) cannot store, with a hint beside the box.
#pragma once

#include <QLineEdit>
#include <QValidator>

#include <cstddef>
#include <functional>
#include <string>

namespace ui::qt {

class Cp932Validator : public QValidator {
  Q_OBJECT
 public:
  Cp932Validator(std::size_t max_bytes, QObject* parent);
  State validate(QString& input, int& pos) const override;
  // Why the last refused input was refused, in the words of the hint.
  const QString& refusal() const { return refusal_; }

 private:
  std::size_t max_bytes_;
  mutable QString refusal_;
};

class SearchBox : public QLineEdit {
  Q_OBJECT
 public:
  SearchBox(std::size_t max_bytes, QWidget* parent);

  // The box's text as Shift-JIS. A character shown as U+FFFD (half of a double-byte
  // character in the stored text) is dropped once the user edits the box.
  std::string sjis_text() const;
  // Shows stored bytes without counting as an edit.
  void show_sjis(const std::string& bytes);
  // The hint shown for the last refused input; empty when nothing was refused.
  const QString& last_hint() const { return last_hint_; }

  // Called with the new Shift-JIS text after each edit by the user.
  std::function<void(const std::string&)> on_edited;
  // Called when the user presses Enter in the box.
  std::function<void()> on_enter;

 private:
  void show_hint();
  Cp932Validator* validator_;
  std::string shown_;
  QString last_hint_;
};

}  // namespace ui::qt

/*
 * Limits a line edit by encoded bytes instead of characters. Typing passes through the validator,
 * which accepts it or stores a reason; a refusal comes back as inputRejected and becomes the
 * tooltip. Typed and stored text meet in shown_, the bytes last typed or shown, by which a
 * repeated show is told from a new one.
 */
#include "ui/qt/search_box.h"

#include <QToolTip>

#include "ui/qt/qt_text.h"

namespace ui::qt {
namespace {

QString without_replacement_chars(QString s) {
  s.remove(QChar(0xFFFD));
  return s;
}

}  // namespace

Cp932Validator::Cp932Validator(std::size_t max_bytes, QObject* parent) : QValidator(parent), max_bytes_(max_bytes) {}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  const std::optional<std::string> bytes = to_sjis(without_replacement_chars(input));
  if (!bytes) {
    refusal_ = words("この文字は保存できません");
    return Invalid;
  }
  // A limit of 0 means none. With 5, two full-width characters and an ASCII letter fit; three
  // full-width ones take 6 bytes and are refused.
  if (max_bytes_ > 0 && bytes->size() > max_bytes_) {
    refusal_ = words("%1バイトまでです (全角%2文字)").arg(max_bytes_).arg(max_bytes_ / 2);
    return Invalid;
  }
  return Acceptable;
}

SearchBox::SearchBox(std::size_t max_bytes, QWidget* parent)
    : QLineEdit(parent), validator_(new Cp932Validator(max_bytes, this)) {
  setValidator(validator_);
  // The validator holds the limit; QLineEdit's own limit counts characters, not bytes.
  setMaxLength(32767);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setToolTip(words("%1バイトまで (全角%2文字)").arg(max_bytes).arg(max_bytes / 2));
  connect(this, &QLineEdit::inputRejected, this, &SearchBox::show_hint);
  connect(this, &QLineEdit::textEdited, this, [this](const QString&) {
    last_hint_.clear();
    // Set before the callback, so that show_sjis called from inside it with the same bytes returns
    // early and leaves the cursor alone.
    shown_ = sjis_text();
    if (on_edited) on_edited(shown_);
  });
  connect(this, &QLineEdit::returnPressed, this, [this] {
    if (on_enter) on_enter();
  });
}

std::string SearchBox::sjis_text() const { return to_sjis(without_replacement_chars(text())).value_or(std::string()); }

void SearchBox::show_sjis(const std::string& bytes) {
  if (bytes == shown_) return;
  shown_ = bytes;
  const bool was_blocked = blockSignals(true);
  setText(qs(bytes));
  blockSignals(was_blocked);
}

void SearchBox::show_hint() {
  last_hint_ = validator_->refusal();
  if (last_hint_.isEmpty()) return;
  QToolTip::showText(mapToGlobal(QPoint(0, height())), last_hint_, this);
}

}  // namespace ui::qt

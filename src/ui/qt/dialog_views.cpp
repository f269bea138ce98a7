/*
 * Supplies the dialogs' shared controls and registers the function that creates each dialog's
 * view. MemoBox checks the whole text after each change and either records it as the accepted
 * state or puts the last accepted text back. It remembers the stored bytes of the lines it was
 * given, so paragraphs left alone return byte for byte instead of going through Unicode.
 * FormComboBox writes user input into its model at once, and mirror brings changes of the model
 * back to the screen.
 */
#include "ui/qt/dialog_views.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <optional>

#include "text/cp932.h"
#include "text/sjis.h"
#include "text/text_file.h"
#include "ui/forms.h"
#include "ui/qt/definition_dialog_view.h"
#include "ui/qt/entry_dialog_view.h"
#include "ui/qt/preset_editor_view.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/search_box.h"

namespace ui::qt {
namespace {

// U+FFFD stands on the screen for bytes that are no character, so it has no bytes of its own to
// store.
QString without_replacement_chars(QString s) {
  s.remove(QChar(0xFFFD));
  return s;
}

// A paragraph's text as Shift-JIS, or nothing when a character cannot be stored.
std::optional<std::string> typed_bytes(const QString& text) { return to_sjis(without_replacement_chars(text)); }

// An empty QTextDocument still has one block; returning early makes it no lines instead of one
// empty line.
std::vector<QString> paragraphs(const QTextDocument& doc) {
  std::vector<QString> out;
  if (doc.isEmpty()) return out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) out.push_back(b.text());
  return out;
}

}  // namespace

// Each view takes its form from Forms, not from the ModalForm argument, because it needs the
// concrete type.
void register_dialog_views(QtHost& host) {
  host.register_view("TForm2", [](host::ModalForm&, Forms& forms, QWidget* parent) -> ModalView* {
    return new EntryDialogView(forms.Form2, forms.Form1, parent);
  });
  host.register_view("TForm3", [](host::ModalForm&, Forms& forms, QWidget* parent) -> ModalView* {
    return new DefinitionDialogView(forms.Form3, forms.Form1, parent);
  });
  host.register_view("TForm8", [](host::ModalForm&, Forms& forms, QWidget* parent) -> ModalView* {
    return new PresetEditorView(forms.Form8, forms.Form1, parent);
  });
}

// ---- MemoBox ----

MemoBox::MemoBox(std::size_t max_bytes, QWidget* parent) : QPlainTextEdit(parent), max_bytes_(max_bytes) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Words are kept whole where they fit; Japanese text, having no spaces, breaks anywhere.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTabChangesFocus(true);
  // A full-width character takes two bytes, so a limit of 100 bytes is shown as 50 such
  // characters.
  if (max_bytes_ > 0) setToolTip(words("%1バイトまで (全角%2文字)").arg(max_bytes_).arg(max_bytes_ / 2));
  connect(this, &QPlainTextEdit::textChanged, this, &MemoBox::check_edit);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    // The position counts only while the text is the accepted one; a cursor moved by an edit not
    // yet checked would otherwise be restored into a text it does not belong to.
    if (!updating_ && toPlainText() == accepted_) accepted_cursor_ = textCursor().position();
  });
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::InsertLineSeparator) && !isReadOnly()) {
    QTextCursor cursor = textCursor();
    cursor.insertBlock();
    setTextCursor(cursor);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void MemoBox::show_lines(const std::vector<std::string>& lines) {
  // setPlainText emits textChanged; the raised counter makes check_edit ignore it, so on_edited is
  // not called.
  ++updating_;
  shown_ = lines;
  QStringList shown;
  for (const std::string& line : lines) shown << qs(line);
  setPlainText(shown.join(QLatin1Char('\n')));
  accepted_ = toPlainText();
  accepted_size_ = stored_size(lines);
  accepted_cursor_ = 0;
  last_hint_.clear();
  --updating_;
}

std::string MemoBox::paragraph_bytes(int block, const QString& text) const {
  const std::size_t b = static_cast<std::size_t>(block);
  // Paragraphs are matched by number and by their decoded text. On a match the stored bytes are
  // returned, since decoding bytes that are no character and encoding them again would lose them.
  if (b < shown_.size() && text == qs(shown_[b])) return shown_[b];
  return text::from_utf8_lossy(without_replacement_chars(text).toStdString());
}

std::vector<std::string> MemoBox::sjis_lines() const {
  std::vector<std::string> out;
  const std::vector<QString> paras = paragraphs(*document());
  for (std::size_t i = 0; i < paras.size(); ++i) out.push_back(paragraph_bytes(static_cast<int>(i), paras[i]));
  return out;
}

// Cuts one paragraph at the given text positions, one piece for each displayed row. starts must
// ascend and begin with 0, which displayed_lines sees to.
std::vector<std::string> MemoBox::segment_bytes(int block, const QString& text, const std::vector<int>& starts) const {
  std::vector<std::string> out;
  const std::size_t b = static_cast<std::size_t>(block);
  if (b < shown_.size() && text == qs(shown_[b])) {
    // A paragraph as shown is cut at the byte where each displayed line starts, so that its
    // stored bytes pass unchanged: each character unit of the stored text, converted alone,
    // tells how many places it takes on the screen.
    const std::string& bytes = shown_[b];
    std::vector<std::size_t> byte_at;  // byte offset of each place of the shown text
    QString rebuilt;
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t n = text::char_len(bytes, i);
      const QString unit = qs(std::string_view(bytes).substr(i, n));
      // One entry for each UTF-16 unit. Two double-byte characters and an "A" give offsets 0, 2, 4
      // and, with the end added below, 5; starts 0 and 2 then cut the bytes into 0 to 4 and 4 to
      // 5.
      for (qsizetype k = 0; k < unit.size(); ++k) byte_at.push_back(i);
      rebuilt += unit;
      i += n;
    }
    byte_at.push_back(bytes.size());
    // Offsets hold only if converting unit by unit gives the same text as converting the whole
    // line; otherwise the pieces are converted from the screen text below.
    if (rebuilt == text) {
      for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t from = byte_at[static_cast<std::size_t>(starts[s])];
        const std::size_t to = s + 1 < starts.size() ? byte_at[static_cast<std::size_t>(starts[s + 1])] : bytes.size();
        out.push_back(bytes.substr(from, to - from));
      }
      return out;
    }
  }
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const int from = starts[s];
    const int to = s + 1 < starts.size() ? starts[s + 1] : static_cast<int>(text.size());
    out.push_back(text::from_utf8_lossy(without_replacement_chars(text.mid(from, to - from)).toStdString()));
  }
  return out;
}

std::vector<std::string> MemoBox::displayed_lines() const {
  std::vector<std::string> out;
  QTextDocument* doc = document();
  if (doc->isEmpty()) return out;
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  int index = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++index) {
    layout->blockBoundingRect(block);  // lays the paragraph out if it has not been yet
    const QTextLayout* lines = block.layout();
    std::vector<int> starts;
    for (int i = 0; lines && i < lines->lineCount(); ++i) starts.push_back(lines->lineAt(i).textStart());
    // Guarantees a piece beginning at 0, so a paragraph without laid-out rows still gives one line
    // and no leading text is lost.
    if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
    for (std::string& line : segment_bytes(index, block.text(), starts)) out.push_back(std::move(line));
  }
  return out;
}

// Lines of 3 and 4 bytes count as 9: 7 for the text and 2 for the break between them.
std::size_t MemoBox::stored_size(const std::vector<std::string>& lines) const {
  std::size_t n = 0;
  for (const std::string& line : lines) n += line.size();
  if (!lines.empty()) n += 2 * (lines.size() - 1);  // CR LF between the lines
  return n;
}

// Runs after the text has already changed, so refusing an edit means putting the accepted text
// back. The checks work on bytes: first whether each paragraph can be stored, then the size of the
// whole.
void MemoBox::check_edit() {
  if (updating_) return;
  const std::vector<QString> paras = paragraphs(*document());
  std::vector<std::string> lines;
  bool storable = true;
  for (std::size_t i = 0; i < paras.size(); ++i) {
    // A paragraph still as shown passes without conversion, so a stored line with invalid bytes
    // does not block edits elsewhere in the memo.
    if (i < shown_.size() && paras[i] == qs(shown_[i])) {
      lines.push_back(shown_[i]);
    } else if (std::optional<std::string> bytes = typed_bytes(paras[i]);
               bytes && !(text_file_lines && text::first_line_break(*bytes) != std::string::npos)) {
      lines.push_back(std::move(*bytes));
    } else {
      storable = false;
      break;
    }
  }
  QString hint;
  std::size_t size = 0;
  if (!storable) {
    hint = words("この文字は保存できません");
  } else {
    size = stored_size(lines);
    // Only growth is refused, so that a text already over the limit can still be cut down.
    if (max_bytes_ > 0 && size > max_bytes_ && size > accepted_size_) {
      hint = words("%1バイトまでです (全角%2文字)").arg(max_bytes_).arg(max_bytes_ / 2);
    }
  }
  if (!hint.isEmpty()) {
    // Keeps the restoring setPlainText from starting this check again and from moving
    // accepted_cursor_.
    ++updating_;
    setPlainText(accepted_);
    // setPlainText puts the cursor at the start, so it is moved back to its last accepted place,
    // limited to the text's length.
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(accepted_cursor_, static_cast<int>(accepted_.size())));
    setTextCursor(cursor);
    --updating_;
    last_hint_ = hint;
    QToolTip::showText(mapToGlobal(QPoint(0, height())), hint, this);
    return;
  }
  accepted_ = toPlainText();
  accepted_size_ = size;
  accepted_cursor_ = textCursor().position();
  last_hint_.clear();
  // Called last, when the accepted state already matches the text the callback will read.
  if (on_edited) on_edited();
}

// ---- FormComboBox ----

FormComboBox::FormComboBox(ComboBox& model, QWidget* parent) : QComboBox(parent), model_(model) {
  setEditable(true);
  // Typing never adds an item, completes to one or picks one; only the list picks.
  setInsertPolicy(QComboBox::NoInsert);
  setDuplicatesEnabled(true);
  setCompleter(nullptr);
  setValidator(new Cp932Validator(0, this));
  // activated comes only from a choice by the user, so index changes made by mirror do not pick an
  // item.
  connect(this, &QComboBox::activated, this, [this](int item) {
    model_.pick(item);
    // Noting the text as shown keeps the next mirror from setting it again, which would move the
    // cursor while the user types.
    shown_text_ = model_.text;
    if (on_picked) on_picked();
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.text = text::from_utf8_lossy(without_replacement_chars(text).toStdString());
    shown_text_ = model_.text;
  });
}

// Works in the order items, index, text, because Qt changes the edit text when the items or the
// index change. Setting the text last lets the form's own text stand even where it differs from
// the picked item.
void FormComboBox::mirror() {
  const QSignalBlocker block(this);
  bool reset_text = false;
  if (model_.items() != shown_items_) {
    clear();
    for (const std::string& item : model_.items()) addItem(qs(item));
    shown_items_ = model_.items();
    reset_text = true;
  }
  // Adding to an empty combo box makes its first item current, so the wanted index is applied
  // after the fill; an index outside the list becomes -1.
  const int want = model_.item_index >= 0 && model_.item_index < count() ? model_.item_index : -1;
  if (currentIndex() != want) {
    setCurrentIndex(want);
    reset_text = true;
  }
  if (reset_text || model_.text != shown_text_) {
    setEditText(qs(model_.text));
    shown_text_ = model_.text;
  }
}

}  // namespace ui::qt

// The Host port on Qt: message boxes, the standard error box, the retry box, the
// file-open dialog, the wait cursor, repainting, modal forms, help and printing.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTextBrowser>

#include <functional>
#include <map>
#include <string>

#include "host/host.h"
#include "ui/qt/modal_view.h"

namespace ui {
struct Forms;
}

namespace ui::qt {

class QtHost : public host::Host {
 public:
  // `title` captions the standard error box and the retry box (Shift-JIS).
  explicit QtHost(std::string title);
  ~QtHost() override;

  enum class BoxKind { Message, IoError, Retry };
  struct Box {
    BoxKind kind;
    std::string text;     // Shift-JIS
    std::string caption;  // Shift-JIS
    host::Buttons buttons;
  };
  // When set, boxes are answered here and not shown (tests, the demo script). For a
  // retry box, Ok means try again and Cancel give up.
  std::function<host::Answer(const Box&)> answer_hook;
  // When set, the file-open dialog is answered here: a file name, or empty for cancel.
  std::function<QString(const QString& filter, const QString& title)> file_hook;

  // The forms whose views are shown modally.
  void attach(Forms& forms) { forms_ = &forms; }
  // The main window: parent of the boxes and dialogs; `mirror` brings it up to its form
  // (before a box appears, and on repaint).
  void set_main_window(QWidget* window, std::function<void()> mirror);
  // The view of the form named `form_name` ("TForm2", "TForm3", "TForm8"...).
  void register_view(const std::string& form_name, ViewFactory factory);
  bool has_view(const std::string& form_name) const { return factories_.count(form_name) > 0; }
  // The view showing `form` at the moment, or nullptr.
  ModalView* shown_view(const host::ModalForm& form) const;

  host::Answer message_box(std::string_view text, std::string_view caption, host::Buttons buttons) override;
  void io_error_box(std::string_view text) override;
  bool retry_box(std::string_view text) override;
  std::optional<std::string> open_file_dialog(std::string_view filter, std::string_view title) override;
  void set_cursor(host::Cursor cursor) override;
  void repaint(std::string_view what) override;
  void show_modal(host::ModalForm& form) override;
  void show_help(std::string_view file) override;
  void print_form(host::ModalForm& form) override;

  // The program is ending on a signal: every box and dialog standing is closed as its
  // close box would close it, and none opens from now on (a box asked for is answered
  // as given up, a file dialog as cancelled, a form as closed unshown).
  void end_quietly();
  bool ending() const { return ending_; }

  // Draws a box once, unseen, so that the first box the user opens is as quick as the next.
  void warm_up_boxes();

  QTextBrowser* help_window() const { return help_; }
  const std::string& title() const { return title_; }

 private:
  QWidget* parent_window() const;
  host::Answer show_box(const Box& box);

  std::string title_;
  Forms* forms_ = nullptr;
  QPointer<QWidget> main_;
  std::function<void()> mirror_;
  std::map<std::string, ViewFactory> factories_;
  std::map<const host::ModalForm*, ModalView*> shown_;
  QPointer<QTextBrowser> help_;
  bool busy_ = false;
  bool ending_ = false;
};

// The file-open dialog's filter from the program's "Description|patterns|..." form:
// each description keeps its text, and each pattern matches its letters in any case
// ("*.CSV" finds a.csv and b.Csv too).
QString dialog_filter(std::string_view filter);

// The file-open dialog: one existing file of `filter` (in the dialog's syntax) from
// `folder`, or empty when cancelled. Its columns are wide enough for what they show.
QString choose_file(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
// Widens the size, type and date columns of a file dialog to what they show.
void fit_file_columns(QFileDialog& dialog);

// Makes a message box at least as wide as its caption needs.
void keep_caption_whole(QMessageBox& box);

// The text of a box as Qt shows it: CR LF and a lone CR end a line.
QString box_text(std::string_view sjis);

}  // namespace ui::qt

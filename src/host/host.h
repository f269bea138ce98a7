// The Host port: all that any layer may ask of the person at the screen.
// Every text passed here is Shift-JIS; the desktop and command-line hosts convert it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class Buttons { Ok, OkCancel };
enum class Answer { Ok, Cancel };
enum class Cursor { Default, Busy };

// A form that can be shown modally. The form's handlers call close() to end it; a
// form ended any other way (its window's close box) is left with closed false.
class ModalForm {
 public:
  virtual ~ModalForm() = default;
  virtual std::string_view form_name() const = 0;  // "TForm2", "TForm3", ...
  // Runs each time the form is shown, before the user can act on it.
  virtual void activate() {}
  void close() { closed_ = true; }
  bool closed() const { return closed_; }
  void reset_closed() { closed_ = false; }

 private:
  bool closed_ = false;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual Answer message_box(std::string_view text, std::string_view caption, Buttons buttons) = 0;
  // The standard error box of a checked I/O failure, with the text for its code.
  virtual void io_error_box(std::string_view text) = 0;
  // A failed record read, write or close: true to try again, false to give up.
  virtual bool retry_box(std::string_view text) = 0;
  // The file-open dialog. On confirm: the chosen full name as the file system spells it
  // (a path, not Shift-JIS text), and the working directory
  // has become that file's folder. Nothing on cancel.
  virtual std::optional<std::string> open_file_dialog(std::string_view filter, std::string_view title) = 0;
  virtual void set_cursor(Cursor cursor) = 0;
  // Draws the main window (or the named part of it) at once.
  virtual void repaint(std::string_view what) = 0;
  // Runs `form` modally; returns when it has been closed.
  virtual void show_modal(ModalForm& form) = 0;
  virtual void show_help(std::string_view file) = 0;
  virtual void print_form(ModalForm& form) = 0;
};

}  // namespace host

// A host for tests: answers from queues and records everything it was asked.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

class ScriptedHost : public Host {
 public:
  struct Message {
    std::string text;
    std::string caption;
    Buttons buttons;
  };

  // What was shown, in order.
  std::vector<Message> messages;
  std::vector<std::string> io_errors;
  std::vector<std::string> retry_texts;
  std::vector<std::string> dialogs;  // titles of the file dialogs shown
  std::vector<std::string> filters;
  std::vector<std::string> repaints;
  std::vector<std::string> modal_forms;
  std::vector<std::string> help_files;
  std::vector<std::string> printed_forms;
  Cursor cursor = Cursor::Default;
  int busy_count = 0;  // times the busy cursor was set

  // Answers. An empty queue answers OK, give up, cancel.
  std::deque<Answer> answers;
  std::deque<bool> retries;
  // A name to confirm in the next file dialog; the working directory becomes its folder.
  std::deque<std::optional<std::string>> chosen_files;
  // Runs while the next message boxes are shown, one each (the person reading them).
  std::deque<std::function<void()>> while_box_shown;
  // Runs while a modal form of that name is shown (calls its handlers, closes it...).
  std::map<std::string, std::deque<std::function<void(ModalForm&)>>> on_modal;

  Answer message_box(std::string_view text, std::string_view caption, Buttons buttons) override;
  void io_error_box(std::string_view text) override;
  bool retry_box(std::string_view text) override;
  std::optional<std::string> open_file_dialog(std::string_view filter, std::string_view title) override;
  void set_cursor(Cursor c) override;
  void repaint(std::string_view what) override;
  void show_modal(ModalForm& form) override;
  void show_help(std::string_view file) override;
  void print_form(ModalForm& form) override;

  // Texts of all message boxes shown so far, then cleared.
  std::vector<Message> take_messages();
};

}  // namespace host

// The host of the command-line tool: messages go to standard error as their own text,
// questions are answered by the command's options, a failing retry gives up at once.
#pragma once

#include <iostream>

#include "host/host.h"

namespace cli {

class CliHost : public host::Host {
 public:
  int messages_shown = 0;
  // An edit command is its own confirmation: its operation's question (OK or Cancel)
  // is answered OK, and is neither shown nor counted as a message.
  bool confirms = false;

  host::Answer message_box(std::string_view text, std::string_view caption, host::Buttons buttons) override;
  void io_error_box(std::string_view text) override;
  bool retry_box(std::string_view text) override;
  std::optional<std::string> open_file_dialog(std::string_view, std::string_view) override { return std::nullopt; }
  void set_cursor(host::Cursor) override {}
  void repaint(std::string_view) override {}
  void show_modal(host::ModalForm&) override {}
  void show_help(std::string_view) override {}
  void print_form(host::ModalForm&) override {}
};

}  // namespace cli

// The host of the person at the screen, seen by the program: every box and dialog is
// passed on, and the folder watch is told when control goes to the person and comes back.
#pragma once

#include "app/folder_watch.h"
#include "host/host.h"

namespace app {

class WatchedHost : public host::Host {
 public:
  WatchedHost(host::Host& screen, FolderWatch& watch) : screen_(screen), watch_(watch) {}

  host::Answer message_box(std::string_view text, std::string_view caption, host::Buttons buttons) override;
  void io_error_box(std::string_view text) override;
  bool retry_box(std::string_view text) override;
  std::optional<std::string> open_file_dialog(std::string_view filter, std::string_view title) override;
  void set_cursor(host::Cursor cursor) override { screen_.set_cursor(cursor); }
  void repaint(std::string_view what) override { screen_.repaint(what); }
  void show_modal(host::ModalForm& form) override;
  void show_help(std::string_view file) override { screen_.show_help(file); }
  void print_form(host::ModalForm& form) override;

 private:
  // Runs `show` with the person in control.
  template <typename Show>
  auto with_person(Show show);

  host::Host& screen_;
  FolderWatch& watch_;
};

}  // namespace app

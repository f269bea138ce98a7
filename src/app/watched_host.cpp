/*
 * Sends the calls that put the person in control through one helper, which brackets each with a
 * pair of notices to the folder watch.
 */
#include "app/watched_host.h"

namespace app {

template <typename Show>
auto WatchedHost::with_person(Show show) {
  // The destructor gives the second notice, so the watch hears taken_back even when the shown box
  // throws.
  struct Turn {
    FolderWatch& watch;
    explicit Turn(FolderWatch& w) : watch(w) { watch.handed_over(); }
    ~Turn() { watch.taken_back(); }
  } turn(watch_);
  // The result is made before turn is destroyed; returning the call directly also serves a show
  // that returns void.
  return show();
}

host::Answer WatchedHost::message_box(std::string_view text, std::string_view caption, host::Buttons buttons) {
  return with_person([&] { return screen_.message_box(text, caption, buttons); });
}

void WatchedHost::io_error_box(std::string_view text) {
  with_person([&] { screen_.io_error_box(text); });
}

bool WatchedHost::retry_box(std::string_view text) {
  return with_person([&] { return screen_.retry_box(text); });
}

std::optional<std::string> WatchedHost::open_file_dialog(std::string_view filter, std::string_view title) {
  return with_person([&] { return screen_.open_file_dialog(filter, title); });
}

void WatchedHost::show_modal(host::ModalForm& form) {
  with_person([&] { screen_.show_modal(form); });
}

void WatchedHost::print_form(host::ModalForm& form) {
  with_person([&] { screen_.print_form(form); });
}

}  // namespace app

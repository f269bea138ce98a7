/*
 * Plays the person at the screen for code that talks to a Host. Calls are recorded in order, and
 * those that need a reply take it from the front of a queue the test filled beforehand, falling
 * back to a fixed reply once the queue is empty. Scripted callbacks run inside message_box and
 * show_modal, on the caller's stack, so they can act while the caller still waits.
 */
#include "support/scripted_host.h"

#include <utility>

#include "os/file_layer.h"
#include "os/path_rule.h"
#include "os/process.h"

namespace host {

Answer ScriptedHost::message_box(std::string_view text, std::string_view caption, Buttons buttons) {
  messages.push_back({std::string(text), std::string(caption), buttons});
  if (!while_box_shown.empty()) {
    // Taken off the queue before it runs, so that a box shown by the callback itself gets the next
    // entry and not this one again.
    const std::function<void()> meanwhile = std::move(while_box_shown.front());
    while_box_shown.pop_front();
    meanwhile();
  }
  // A box with only OK leaves `answers` untouched, so a test queues entries just for boxes that
  // offer a choice.
  if (buttons == Buttons::Ok) return Answer::Ok;
  if (answers.empty()) return Answer::Ok;
  const Answer a = answers.front();
  answers.pop_front();
  return a;
}

void ScriptedHost::io_error_box(std::string_view text) { io_errors.emplace_back(text); }

bool ScriptedHost::retry_box(std::string_view text) {
  retry_texts.emplace_back(text);
  if (retries.empty()) return false;
  const bool r = retries.front();
  retries.pop_front();
  return r;
}

std::optional<std::string> ScriptedHost::open_file_dialog(std::string_view filter, std::string_view title) {
  dialogs.emplace_back(title);
  filters.emplace_back(filter);
  if (chosen_files.empty()) return std::nullopt;
  std::optional<std::string> chosen = chosen_files.front();
  chosen_files.pop_front();
  // A queued nullopt is a cancel at that place in the queue, so one can come between two chosen
  // files.
  if (!chosen) return std::nullopt;
  // As the real dialog: the chosen file's folder becomes the working folder.
  const std::string full = os::absolute(os::posix_file_layer(), *chosen);
  // `full` was made absolute before this call, since a relative name would point elsewhere once
  // the folder changes. A folder that cannot be entered ends as a cancel.
  if (os::change_dir(os::folder_of(full)) != 0) return std::nullopt;
  return full;
}

void ScriptedHost::set_cursor(Cursor c) {
  cursor = c;
  if (c == Cursor::Busy) ++busy_count;
}

void ScriptedHost::repaint(std::string_view what) { repaints.emplace_back(what); }

void ScriptedHost::show_modal(ModalForm& form) {
  const std::string name(form.form_name());
  modal_forms.push_back(name);
  form.reset_closed();
  form.activate();
  auto it = on_modal.find(name);
  if (it == on_modal.end() || it->second.empty()) return;  // closed with the close box
  // Moved out and popped first, as in message_box, so that the action may show the same form
  // again.
  auto action = std::move(it->second.front());
  it->second.pop_front();
  action(form);
}

void ScriptedHost::show_help(std::string_view file) { help_files.emplace_back(file); }

void ScriptedHost::print_form(ModalForm& form) { printed_forms.emplace_back(form.form_name()); }

std::vector<ScriptedHost::Message> ScriptedHost::take_messages() { return std::exchange(messages, {}); }

}  // namespace host

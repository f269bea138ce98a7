/*
 * Turns exceptions from a form's handler into values the form can show. Each wrapper runs the
 * handler once and returns nothing when it finishes normally. Exceptions of a type not listed in a
 * wrapper pass through to its caller.
 */
#include "ui/failure.h"

#include <new>

namespace ui {

std::optional<os::IoError> failure_of(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const os::IoError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return os::IoError(os::kOutOfMemory);
  }
  return std::nullopt;
}

std::optional<store::ChainStop> stop_of(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const store::ChainStop& stop) {
    return stop;
  }
  return std::nullopt;
}

void show_stop(host::Host& host, const store::ChainStop& stop) {
  const store::Message m = stop.message();
  host.message_box(m.text, m.caption, host::Buttons::Ok);
}

}  // namespace ui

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

}  // namespace ui

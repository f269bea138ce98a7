// The forms' road for a failure: an IoError (or a lack of memory) thrown by a handler
// ends its command there, and the form shows it with the host's standard error box.
#pragma once

#include <functional>
#include <optional>

#include "os/io_result.h"

namespace ui {

// Runs `handler`; the IoError that ended it, if one did (a lack of memory as
// kOutOfMemory), for the form to show with os::error_text.
std::optional<os::IoError> failure_of(const std::function<void()>& handler);

}  // namespace ui

// The forms' road for a failure: an IoError (or a lack of memory) thrown by a handler
// ends its command there, and the form shows it with the host's standard error box; a
// walk of the chain that stops (store::ChainStop) ends it too, shown in its message box.
#pragma once

#include <functional>
#include <optional>

#include "host/host.h"
#include "os/io_result.h"
#include "store/chain_stop.h"

namespace ui {

// Runs `handler`; the IoError that ended it, if one did (a lack of memory as
// kOutOfMemory), for the form to show with os::error_text.
std::optional<os::IoError> failure_of(const std::function<void()>& handler);

// Runs `handler`; the walk's stop that ended it, if one did, for the form to show with
// show_stop.
std::optional<store::ChainStop> stop_of(const std::function<void()>& handler);

// The message box of a walk's stop: its text, its caption (the record, for damage), OK.
void show_stop(host::Host& host, const store::ChainStop& stop);

}  // namespace ui

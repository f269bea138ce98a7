// The temporary files being written right now, by full name, so that a signal that
// ends the program can remove them: the handler may only make async-signal-safe
// calls, so the names lie in fixed slots, filled and emptied with atomic marks.
#pragma once

#include <string>

namespace os {

// Registers a temporary file; the answer is its slot, or -1 when every slot is taken
// (the file is then removed on every road but a signal).
int register_temporary(const std::string& full_name);
// The file of `slot` is gone or has become the target.
void unregister_temporary(int slot);
// Removes every registered file; async-signal-safe.
void remove_live_temporaries() noexcept;

}  // namespace os

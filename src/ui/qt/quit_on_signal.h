// A termination signal (SIGTERM from a session that ends, SIGINT from Ctrl+C in the shell
// that started the program, SIGHUP when that shell goes) closes the main window as its
// close box would, so that FormClose still saves the column widths into the data file.
#pragma once

#include <functional>

namespace ui::qt {

// From now on, each of those signals calls `close` once the event loop gets to it.
void close_on_termination_signal(std::function<void()> close);

}  // namespace ui::qt

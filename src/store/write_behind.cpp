/*
 * Runs one write at a time on a side thread, keeping its failure for the caller's next wait().
 */
#include "store/write_behind.h"

#include <system_error>
#include <utility>

namespace store {

WriteBehind::~WriteBehind() {
  if (thread_.joinable()) thread_.join();
}

void WriteBehind::wait() {
  if (thread_.joinable()) thread_.join();
  // Emptied first, so one failure is thrown once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WriteBehind::start(std::function<void()> write) {
  // Assigning to a still joinable thread_ would end the program.
  wait();
  auto run = [this, write = std::move(write)] {
    try {
      write();
    } catch (...) {
      failure_ = std::current_exception();
    }
  };
  try {
    // Copied, not moved: the fallback below still needs `run`.
    thread_ = std::thread(run);
  } catch (const std::system_error&) {
    run();
    wait();
  }
}

}  // namespace store

#include "app/let_go_behind.h"

#include <system_error>
#include <thread>

namespace app {

void let_go_behind(std::shared_ptr<const void> hold) {
  if (!hold) return;
  try {
    std::thread([h = std::move(hold)]() mutable { h.reset(); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the hold goes here, when the caller's copy does.
  }
}

}  // namespace app

/*
 * Keeps the names of temporary files in a fixed table that a signal handler can walk without a
 * lock or an allocation. A slot goes from free to filling to live, and back to free when it is
 * unregistered.
 */
#include "os/live_temporaries.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace os {
namespace {

enum : int { kFree, kFilling, kLive };

struct Slot {
  std::atomic<int> state{kFree};
  char name[4096];
};

std::array<Slot, 32> slots;

}  // namespace

int register_temporary(const std::string& full_name) {
  // The terminating null must fit too, so 4095 bytes is the longest name taken.
  if (full_name.size() >= sizeof Slot::name) return -1;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].name, full_name.c_str(), full_name.size() + 1);
    // Pairs with the acquire load in remove_live_temporaries: whoever sees kLive sees the whole
    // name.
    slots[i].state.store(kLive, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < slots.size()) slots[static_cast<std::size_t>(slot)].state.store(kFree);
}

void remove_live_temporaries() noexcept {
  for (Slot& s : slots) {
    if (s.state.load(std::memory_order_acquire) == kLive) ::unlink(s.name);
  }
}

}  // namespace os

/*
 * Lets a read of a watched mapping go on when the page behind it cannot be had: the SIGBUS handler
 * puts zeroed pages there, counts the fault and returns, and the read runs again. A CaughtPages
 * enters its range in a fixed table of slots while it lives, and the handler finds the range there
 * by address, through atomics alone. catch_page_faults() has to run first, since a CaughtPages
 * made without the handler takes no slot and reports no faults.
 */
#include "os/caught_pages.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace os {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr int kSlots = 256;

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};  // 0 while the slot watches nothing
  std::atomic<std::uint32_t> faults{0};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free,
              "the handler reads the table without locks");

Slot g_slots[kSlots];
struct sigaction g_before {};
std::uintptr_t g_page = 4096;
std::atomic<bool> g_installed{false};

// A SIGBUS that is not ours goes where it would have gone without us.
void pass_on(int sig, siginfo_t* info, void* context) {
  if (g_before.sa_flags & SA_SIGINFO) {
    if (g_before.sa_sigaction) {
      g_before.sa_sigaction(sig, info, context);
      return;
    }
  } else if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
    g_before.sa_handler(sig);
    return;
  }
  // The default action, once this handler returns: a fault the hardware raised would
  // only come back if ignored.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
  raise(SIGBUS);
}

void on_sigbus(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (info->si_code > 0) {  // raised by a memory access, not sent by a program
    for (Slot& s : g_slots) {
      const std::uintptr_t end = s.end.load(std::memory_order_acquire);
      if (end == 0) continue;
      const std::uintptr_t begin = s.begin.load(std::memory_order_relaxed);
      if (addr < begin || addr >= end) continue;
      // A range that begins on a 2 MiB boundary is replaced in 2 MiB units, any other page by
      // page, clipped to the range. With begin 0x400000, a fault at 0x512345 replaces 0x400000 up
      // to 0x600000, if the range reaches that far.
      const std::uintptr_t unit = begin % kHugePage == 0 ? kHugePage : g_page;
      const std::uintptr_t from = std::max(begin, addr & ~(unit - 1));
      const std::uintptr_t to = std::min(end, (addr & ~(unit - 1)) + unit);
      // MAP_FIXED swaps the pages at the same address, so the interrupted read finds zeros when it
      // is tried again.
      void* zeros = mmap(reinterpret_cast<void*>(from), to - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                         -1, 0);
      if (zeros == MAP_FAILED) break;
      s.faults.fetch_add(1, std::memory_order_relaxed);
      errno = saved_errno;
      return;
    }
  }
  errno = saved_errno;
  pass_on(sig, info, context);
}

}  // namespace

void catch_page_faults() {
  // A second installation would save our own handler in g_before, and pass_on() would then call it
  // without end.
  if (g_installed.load()) return;
  g_page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction act {};
  act.sa_sigaction = on_sigbus;
  act.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&act.sa_mask);
  sigaction(SIGBUS, &act, &g_before);
  g_installed.store(true);
}

bool page_faults_caught() { return g_installed.load(); }

CaughtPages::CaughtPages(const void* at, std::size_t bytes) {
  if (!page_faults_caught()) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(at);
  // Rounded up to whole pages, as a fault can come from anywhere in the last one: 5000 bytes watch
  // 8192 with pages of 4096.
  const std::uintptr_t end = begin + (bytes + g_page - 1) / g_page * g_page;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!g_slots[i].taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) continue;
    g_slots[i].faults.store(0, std::memory_order_relaxed);
    g_slots[i].begin.store(begin, std::memory_order_relaxed);
    // Stored last, with release: a handler that sees this end also sees the begin that belongs to
    // it.
    g_slots[i].end.store(end, std::memory_order_release);
    slot_ = i;
    return;
  }
}

CaughtPages::~CaughtPages() {
  if (slot_ < 0) return;
  Slot& s = g_slots[slot_];
  // The reverse order of taking: the range is switched off first, and the slot is offered to
  // others only when it is empty.
  s.end.store(0, std::memory_order_release);
  s.begin.store(0, std::memory_order_relaxed);
  s.taken.store(false, std::memory_order_release);
}

std::uint32_t CaughtPages::faults() const {
  return slot_ < 0 ? 0 : g_slots[slot_].faults.load(std::memory_order_acquire);
}

}  // namespace os

/*
 * Prepares the process at its start and meets the ending signals in one of two ways: a handler
 * that removes the listed temporaries and lets the signal end the program, or one that wakes an
 * event loop through a pipe. Both ways set the handlers of the same signals, so the one set up
 * last counts.
 */
#include "os/process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "os/caught_pages.h"
#include "os/live_temporaries.h"

namespace os {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal is blocked while its handler runs, so the one raised here arrives on return, at the
// default action, and the parent sees a program ended by that signal.
void on_ending_signal(int sig) {
  remove_live_temporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

int wake_fds[2] = {-1, -1};

// All a signal handler may do for an event loop: put a byte into the pipe it watches.
void on_signal_wake(int) {
  const char byte = 1;
  // The pipe does not block: when it is full the byte is dropped, which loses nothing, as the
  // bytes already there wake the loop.
  [[maybe_unused]] const ssize_t n = ::write(wake_fds[1], &byte, 1);
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void start_program() {
  open_standard_descriptors();
  catch_page_faults();
}

void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() answers the lowest closed number: this one, as the ones below are open.
    const int got = ::open("/dev/null", O_RDWR);
    if (got != fd) {
      // Without /dev/null the program cannot be kept from writing into its own files.
      if (got >= 0) ::close(got);
      std::_Exit(2);
    }
  }
}

void remove_temporaries_on_ending_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_ending_signal;
  sigemptyset(&sa.sa_mask);
  for (const int sig : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

int ending_signals_descriptor() {
  // The pipe is made once; later calls answer the same reading end.
  if (wake_fds[0] < 0 && ::pipe2(wake_fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = on_signal_wake;
  sigemptyset(&action.sa_mask);
  // System calls interrupted by the handler are resumed where the system can do so, instead of
  // failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int sig : kEndingSignals) ::sigaction(sig, &action, nullptr);
  return wake_fds[0];
}

void drain_ending_signals(int descriptor) {
  char bytes[16];
  // Ends when the emptied pipe answers -1; on a blocking descriptor this would wait for the next
  // signal.
  while (::read(descriptor, bytes, sizeof bytes) > 0) {
  }
}

static_assert(sizeof(sigset_t) <= 128, "EndingSignalsHeld keeps the mask in its own bytes");

// The mask belongs to the calling thread, so the object must be destroyed on the thread that made
// it.
EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t ending = ending_set();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  std::memcpy(before_, &before, sizeof before);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigset_t before;
  std::memcpy(&before, before_, sizeof before);
  // Puts the earlier mask back rather than unblocking the three signals, so an inner hold does not
  // end an outer one.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

long process_id() { return static_cast<long>(::getpid()); }

int change_dir(const std::string& folder) { return ::chdir(folder.c_str()) == 0 ? 0 : errno; }

std::size_t usable_processors() {
  std::size_t cores = std::thread::hardware_concurrency();
#ifdef CPU_COUNT
  cpu_set_t set;
  // When the call fails, the count from hardware_concurrency stands, which may be 0 where it is
  // unknown.
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<std::size_t>(CPU_COUNT(&set));
#endif
  return cores > 0 ? cores : 1;
}

}  // namespace os

#include "ui/qt/quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ui::qt {
namespace {

int wake_fds[2] = {-1, -1};

// All a signal handler may do: put a byte into the pipe the event loop watches.
void on_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_fds[1], &byte, 1);
}

}  // namespace

void close_on_termination_signal(std::function<void()> close) {
  if (wake_fds[0] < 0 && ::pipe2(wake_fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(wake_fds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
    char bytes[16];
    while (::read(wake_fds[0], bytes, sizeof bytes) > 0) {
    }
    close();
  });
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace ui::qt

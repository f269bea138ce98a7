/*
 * Watches the descriptor that termination signals make readable, through a notifier owned by the
 * application object; each wake-up is drained before the callback runs in the event loop.
 */
#include "ui/qt/quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "os/process.h"

namespace ui::qt {

void close_on_termination_signal(std::function<void()> close) {
  const int wake = os::ending_signals_descriptor();
  if (wake < 0) return;
  auto* notifier = new QSocketNotifier(wake, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [wake, close = std::move(close)] {
    os::drain_ending_signals(wake);
    close();
  });
}

}  // namespace ui::qt

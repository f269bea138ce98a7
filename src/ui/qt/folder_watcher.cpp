/*
 * Gathers bursts of file-system notifications into one call of changed_: each notification
 * restarts a single-shot timer, and only 30 ms without another lets it fire.
 */
#include "ui/qt/folder_watcher.h"

#include <QFileInfo>
#include <QSet>

namespace ui::qt {

namespace {
// How long a burst of notifications is let settle before the window looks.
constexpr int kQuietMs = 30;
}  // namespace

FolderWatcher::FolderWatcher(Names names, std::function<void()> changed, QObject* parent)
    : QObject(parent), names_(std::move(names)), changed_(std::move(changed)) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMs);
  connect(&quiet_, &QTimer::timeout, this, [this] {
    // The watches are renewed before the callback, so changes made from then on are noticed under
    // the current names.
    rewatch();
    changed_();
  });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::arrived);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::arrived);
  rewatch();
}

void FolderWatcher::arrived() { quiet_.start(); }

void FolderWatcher::rewatch() {
  QSet<QString> want;
  for (const std::string& name : names_()) {
    const QString path = QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
    const QFileInfo info(path);
    // A file that does not exist cannot be watched; its folder is, and reports when it appears.
    if (info.exists()) want.insert(path);
    want.insert(info.absolutePath());
  }
  const QStringList files = watcher_.files(), dirs = watcher_.directories();
  for (const QString& p : files + dirs) {
    if (!want.contains(p)) watcher_.removePath(p);
  }
  for (const QString& p : want) {
    if (!files.contains(p) && !dirs.contains(p)) watcher_.addPath(p);
  }
}

}  // namespace ui::qt

// File-system notification for the main window: the working folder and the files the
// program follows are watched, and a change anywhere there (after a short quiet, so
// that a command's several writes count once) runs an event of the main window, which
// compares the folder with what the program has seen and reads it again when it differs.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace ui::qt {

class FolderWatcher : public QObject {
  Q_OBJECT
 public:
  using Names = std::function<std::vector<std::string>()>;
  FolderWatcher(Names names, std::function<void()> changed, QObject* parent = nullptr);

  // Watches the files as they are named now, and the folders they lie in: a file
  // replaced by a rename is watched anew.
  void rewatch();

 private:
  void arrived();

  Names names_;
  std::function<void()> changed_;
  QFileSystemWatcher watcher_;
  QTimer quiet_;
};

}  // namespace ui::qt

// The desktop program put together: the Qt host, the program state, the forms and the
// main window, started as the entry point starts them.
#pragma once

#include <memory>

#include "app/program.h"
#include "os/file_layer.h"
#include "ui/forms.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_host.h"
#include "ui/qt/version_box.h"

namespace ui::qt {

class Desktop {
 public:
  explicit Desktop(os::FileLayer& fs);

  // Start-up: the splash stands while FormCreate runs with the screen's usable width and
  // goes when the form lets it go; then the main window opens.
  void start();

  QtHost host;
  app::Program program;
  Forms forms;
  MainWindow window;
  // The splash window while it stands (it stays when start-up failed before releasing it).
  std::unique_ptr<SplashWindow> splash;
};

// The usable width of the screen the program starts on.
int available_screen_width();

}  // namespace ui::qt

// もぐら手帖, the desktop program.
#include <QApplication>

#include <cstdlib>
#include <cstring>

#include "store/file_layer.h"
#include "text/cp932.h"
#include "ui/qt/demo_script.h"
#include "ui/qt/desktop.h"
#include "ui/qt/qt_text.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(ui::qt::qs(text::sj("もぐら手帖")));
  // The window closes the program; a help window left open does not keep it running.
  QApplication::setQuitOnLastWindowClosed(false);

  ui::qt::Desktop desktop(store::posix_file_layer());
  // The search index beside the chain, unless the program is started with --no-index.
  bool use_index = true;
  for (int i = 1; i < argc; ++i) use_index = use_index && std::strcmp(argv[i], "--no-index") != 0;
  if (use_index) desktop.program.use_search_index();
  QObject::connect(&desktop.window, &ui::qt::MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  desktop.start();

  // MOGURA_SCRIPT drives the window for scripts/screenshot.sh and nothing else.
  std::unique_ptr<ui::qt::DemoScript> script;
  if (const char* steps = std::getenv("MOGURA_SCRIPT")) {
    script = std::make_unique<ui::qt::DemoScript>(desktop, QString::fromUtf8(steps));
    script->run();
  }
  return app.exec();
}

#include "ui/qt/program_entry.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "os/file_layer.h"
#include "os/file_layer.h"
#include "os/io_result.h"
#include "os/process.h"
#include "text/cp932.h"
#include "ui/qt/desktop.h"
#include "ui/qt/japanese.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/quit_on_signal.h"
#include "ui/qt/working_folder.h"

namespace ui::qt {
namespace {

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

constexpr const char* kUsage =
    "usage: mogura-techo [--no-index] [DIR]\n"
    "  Opens the card database of DIR (QA.QAF and its definition files).\n"
    "  --no-index: no search index is read or made.\n"
    "  Without DIR: the current folder, or, started in the home folder (from a launcher),\n"
    "  a data folder of its own under $XDG_DATA_HOME (~/.local/share/mogura-techo).\n";

}  // namespace

int run_desktop(int argc, char** argv, const std::function<void(Desktop&)>& started) {
  // Before anything is opened, so that no file of the program gets number 0, 1 or 2.
  os::start_program();
  // The converters are loaded while descriptors are still free (text::prepare_conversions).
  if (const int err = text::prepare_conversions()) {
    std::fprintf(stderr, "mogura-techo: %s\n", os::standard_error_words(os::io_code_from_errno(err)).c_str());
    return 2;
  }
  // Asked for before the application is made, which needs a display.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  use_japanese_system_locale();
  QApplication app(argc, argv);
  // In ASCII: it is the class part of the windows' WM_CLASS ("Mogura-techo"), which
  // launchers match with the desktop entry's StartupWMClass.
  // (No display name: Qt would add it to every caption.)
  QApplication::setApplicationName(QString::fromLatin1(kWindowClass));
  // The desktop entry the window belongs to, for its icon in the task bar.
  QGuiApplication::setDesktopFileName(QStringLiteral("mogura-techo"));
  // The window closes the program; a help window left open does not keep it running.
  QApplication::setQuitOnLastWindowClosed(false);

  QStringList args = QApplication::arguments();
  const bool use_index = args.removeAll(QStringLiteral("--no-index")) == 0;
  if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
    const bool asked = args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"));
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 64;
  }
  const std::string given = args.size() == 2 ? QFile::encodeName(args[1]).toStdString() : std::string();
  const FolderChoice choice = choose_working_folder(given, QFile::encodeName(QDir::currentPath()).toStdString(),
                                                    environment("HOME"), environment("XDG_DATA_HOME"));
  if (const std::string problem = enter_working_folder(choice); !problem.empty()) {
    std::fprintf(stderr, "mogura-techo: %s\n", problem.c_str());
    return 1;
  }
  use_japanese();

  Desktop desktop(os::posix_file_layer());
  if (use_index) desktop.program.use_search_index();
  QObject::connect(&desktop.window, &MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  // A termination signal closes every box and dialog standing (none opens after it),
  // then the window as its close box would, once the command that stood under the boxes
  // has given up and the main loop runs again. Watched from before start-up, whose
  // boxes it closes too.
  bool in_main_loop = false;
  std::function<void()> close_when_free = [&desktop, &close_when_free, &in_main_loop] {
    if (QApplication::activeModalWidget()) desktop.host.end_quietly();
    if (!in_main_loop || QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget()) {
      QTimer::singleShot(10, &desktop.window, close_when_free);
    } else {
      desktop.window.close();
    }
  };
  close_on_termination_signal([&desktop, &close_when_free] {
    desktop.host.end_quietly();
    QTimer::singleShot(0, &desktop.window, close_when_free);
  });
  desktop.start();
  QTimer::singleShot(0, &desktop.window, [&desktop] {
    if (!desktop.host.ending()) desktop.host.warm_up_boxes();
  });
  if (started) started(desktop);
  in_main_loop = true;
  return app.exec();
}

}  // namespace ui::qt

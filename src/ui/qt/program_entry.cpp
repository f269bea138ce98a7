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
    "使い方: mogura-techo [--no-index] [DIR]\n"
    "  フォルダ DIR のカード (QA.QAF と定義ファイル) を開きます。\n"
    "  DIR を省くと、いまのフォルダです。ホームフォルダから (ランチャーで) 起動したときは、\n"
    "  $XDG_DATA_HOME の下の専用のフォルダ (~/.local/share/mogura-techo) です。\n"
    "  --no-index   検索インデックスを読まず、作りません\n"
    "  --help, -h   この使い方を出します\n"
    "  --version    名前とバージョンを出します\n";

// --help or --version alone, answered before the application is made, which needs a
// display: the exit status, or none to go on.
std::optional<int> told_before_start(int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arg == "--version") {
    std::fputs("mogura-techo " MOGURA_VERSION "\n", stdout);
    return 0;
  }
  return std::nullopt;
}

// The arguments left once Qt and --no-index have taken theirs: at most a folder. Help
// asked for among Qt's options, or bad usage in one line: the exit status; none to go on.
std::optional<int> refused_arguments(const QStringList& args) {
  if (args.size() <= 2 && (args.size() < 2 || !args[1].startsWith(QLatin1Char('-')))) return std::nullopt;
  if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const QString wrong = args.size() > 2 ? args[2] : args[1];
  std::fprintf(stderr, "mogura-techo: %s: %s (詳しくは mogura-techo --help)\n",
               args.size() > 2 ? "余分な引数です" : "不明なオプションです", QFile::encodeName(wrong).constData());
  return 64;
}

}  // namespace

int run_desktop(int argc, char** argv, const std::function<void(Desktop&)>& started) {
  // Before anything is opened, so that no file of the program gets number 0, 1 or 2.
  os::start_program();
  // The converters are loaded while descriptors are still free (text::prepare_conversions).
  if (const int err = text::prepare_conversions()) {
    std::fprintf(stderr, "mogura-techo: %s\n", os::standard_error_words(os::io_code_from_errno(err)).c_str());
    return 2;
  }
  if (const std::optional<int> told = told_before_start(argc, argv)) return *told;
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
  if (const std::optional<int> refused = refused_arguments(args)) return *refused;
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

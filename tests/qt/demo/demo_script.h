// Drives the desktop program through its windows from a list of steps, for the
// screenshots of scripts/screenshot.sh. Only mogura-techo-demo, the desktop program with
// this driver added, which is built with the tests and never installed, reads the steps
// (from the environment variable MOGURA_SCRIPT).
//
// Steps, separated by ';' or new lines:
//   shot FILE        save a picture of the main window as FILE (PNG)
//   help FILE        save a picture of the help window as FILE
//   class N          click class N in the class list
//   grid N           click row N of the result grid
//   type N TEXT      type TEXT (UTF-8) into search box N (1, 2, 3), as an input method commits it
//   menu NAME        choose the menu item of that name (About1, Help1, KO1, K2M1, ...)
//   modal FILE...    the next dialogs or message boxes that open are saved as the FILEs, in
//                    turn, each then closed with its OK button (a file dialog is cancelled)
//   hold / release   dialogs that open stay open (unless a 'modal' step waits for them)
//                    until 'release'
//   preset N         in the open definition dialog, click row N of its Class2 page
//   press NAME       click the button NAME of the open dialog (BitBtn2: Print)
//   wait MS          let the program run MS milliseconds
//   quit             close the main window
// A dialog that opens while no 'modal' step waits for it is closed with its OK button.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace ui::qt {

class Desktop;

class DemoScript : public QObject {
  Q_OBJECT
 public:
  DemoScript(Desktop& desktop, const QString& steps);
  void run();

 private:
  void next();
  // Runs one step; the extra pause it asks for before the next one, in ms.
  int step(const QString& line);
  void watch_modal();

  Desktop& desktop_;
  QStringList steps_;
  qsizetype at_ = 0;
  QStringList modal_files_;  // where the next dialogs that open are saved, in turn
  QTimer watcher_;
  QWidget* seen_modal_ = nullptr;
  int seen_polls_ = 0;
  bool hold_ = false;  // modals stay open until "release" (unless one is to be saved)
};

}  // namespace ui::qt

// mogura-techo-demo: the desktop program, driven by the steps of MOGURA_SCRIPT (see
// demo_script.h), for scripts/screenshot.sh.
#include <QString>

#include <cstdlib>

#include "demo/demo_script.h"
#include "ui/qt/desktop.h"
#include "ui/qt/program_entry.h"

int main(int argc, char** argv) {
  return ui::qt::run_desktop(argc, argv, [](ui::qt::Desktop& desktop) {
    if (const char* steps = std::getenv("MOGURA_SCRIPT")) {
      auto* script = new ui::qt::DemoScript(desktop, QString::fromUtf8(steps));
      script->setParent(&desktop.window);  // goes with the window
      script->run();
    }
  });
}

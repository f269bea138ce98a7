// The entry of the desktop program: the application with its title and Qt's Japanese
// words, the working folder (see working_folder.h), the program put together and started,
// and the event loop until the main window closes.
#pragma once

#include <functional>

namespace ui::qt {

class Desktop;

// The class part of the windows' WM_CLASS, as the desktop entry's StartupWMClass names it.
inline constexpr const char* kWindowClass = "Mogura-techo";

// Runs the program; its exit status. `started`, when given, is called once the main
// window is open, before the event loop runs.
int run_desktop(int argc, char** argv, const std::function<void(Desktop&)>& started = {});

}  // namespace ui::qt

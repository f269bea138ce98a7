#include "ui/qt/desktop.h"

#include <QGuiApplication>
#include <QScreen>

#include "text/cp932.h"
#include "ui/qt/form_views.h"

namespace ui::qt {

int available_screen_width() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() : 0;
}

Desktop::Desktop(os::FileLayer& fs)
    : host(text::sj("もぐら手帖")), program(fs, host), forms(program), window(forms, host) {
  host.attach(forms);
  // Through the program's host, as every box goes: the folder watch learns of it.
  program.keep_backups(
      [this](const std::string& text) { program.host.message_box(text, host.title(), host::Buttons::Ok); });
  register_form_views(host);
}

void Desktop::start() {
  TForm5 form5;
  splash = std::make_unique<SplashWindow>(form5);
  splash->show_now();
  TForm1& main = forms.Form1;
  const int screen_width = available_screen_width();
  main.event([&] { main.FormCreate(screen_width); });
  // From here on the window follows what other programs change in its folder.
  program.follow_folder();
  if (!main.splash_visible) splash.reset();
  window.start();
}

}  // namespace ui::qt

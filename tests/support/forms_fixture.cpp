/*
 * Builds the program and its forms over the scripted host and sends clicks in as events. start
 * must run before the other helpers that reach the forms, since it creates them.
 */
#include "support/forms_fixture.h"

#include "support/form_clicks.h"
#include "text/cp932.h"

namespace testing_support {

std::string sj(const char* utf8) { return text::sj(utf8); }

void FormsTest::start(os::FileLayer& fs) {
  // The old forms were built on the old program, so they go before it is replaced.
  forms.reset();
  program = std::make_unique<app::Program>(fs, host);
  if (keep_backups) program->keep_backups([this](const std::string& t) { backup_warnings.push_back(t); });
  forms = std::make_unique<ui::Forms>(*program);
  main().event([&] { main().FormCreate(1024); });
}

void FormsTest::restart() {
  main().event([&] { main().FormClose(); });
  // Fetched before start replaces the program it is read through; the layer itself carries over.
  os::FileLayer& fs = program->fs;
  start(fs);
}

void FormsTest::click_class(int row) { testing_support::click_class(main(), row); }

void FormsTest::click_grid(int row) { testing_support::click_grid(main(), row); }

void FormsTest::ok_next_entry() {
  // Only queued here: it runs when the dialog opens.
  host.on_modal["TForm2"].push_back([this](host::ModalForm&) {
    // OK, as the dialog's view forwards it: an event inside the open dialog.
    main().event([this] { forms->Form2.BitBtn1Click(); });
  });
}

std::vector<std::string> FormsTest::messages() {
  std::vector<std::string> out;
  for (const auto& m : host.take_messages()) out.push_back(m.text);
  return out;
}

}  // namespace testing_support

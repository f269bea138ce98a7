// Forms started in a fresh working folder, driven through the scripted host.
#pragma once

#include <memory>
#include <string>

#include "app/program.h"
#include "support/scripted_host.h"
#include "os/file_layer.h"
#include "support/work_dir.h"
#include "ui/forms.h"

namespace testing_support {

class FormsTest : public ::testing::Test {
 protected:
  explicit FormsTest(Place place = Place::Disk) : dir(place) {}

  WorkDir dir;
  host::ScriptedHost host;
  std::unique_ptr<app::Program> program;
  std::unique_ptr<ui::Forms> forms;
  // Set before start(): the program keeps backups, as the desktop program does; the
  // warnings it would show land here.
  bool keep_backups = false;
  std::vector<std::string> backup_warnings;

  // Starts the program as the desktop does: the forms, then FormCreate.
  void start(os::FileLayer& fs = os::posix_file_layer());
  // Closes and starts again in the same folder.
  void restart();
  ui::TForm1& main() { return forms->Form1; }

  // Clicks a class row in the class list.
  void click_class(int row);
  // Clicks a grid row.
  void click_grid(int row);
  // The next entry dialog ends with OK, writing what it shows (a blank card for Add and
  // Insert).
  void ok_next_entry();
  // Texts of the message boxes shown since the last call.
  std::vector<std::string> messages();
};

// Shift-JIS from UTF-8, for readable tests.
std::string sj(const char* utf8);

}  // namespace testing_support

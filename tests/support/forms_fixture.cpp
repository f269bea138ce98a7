#include "support/forms_fixture.h"

#include "text/cp932.h"

namespace testing_support {

std::string sj(const char* utf8) { return text::sj(utf8); }

void FormsTest::start(os::FileLayer& fs) {
  forms.reset();
  program = std::make_unique<app::Program>(fs, host);
  if (keep_backups) program->keep_backups([this](const std::string& t) { backup_warnings.push_back(t); });
  forms = std::make_unique<ui::Forms>(*program);
  main().event([&] { main().FormCreate(1024); });
}

void FormsTest::restart() {
  main().event([&] { main().FormClose(); });
  os::FileLayer& fs = program->fs;
  start(fs);
}

void FormsTest::click_class(int row) {
  ui::ListBox& lb = main().ListBox1;
  lb.item_index = row;
  for (int i = 0; i < lb.count(); ++i) lb.set_selected(i, i == row);
  main().event([&] { main().ListBox1Click(); });
}

void FormsTest::click_grid(int row) {
  main().StringGrid1.row = row;
  main().event([&] { main().StringGrid1Click(); }, ui::TForm1::Acts::OnListedRows);
}

void FormsTest::ok_next_entry() {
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

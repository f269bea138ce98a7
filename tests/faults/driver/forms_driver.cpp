// The desktop program's edits as a program of their own, for the crash tests: the folder
// opened as the window opens it (the program, its forms and its backups, driven through
// the scripted host, without Qt), then one named edit made as a user makes it, and the
// program ends. Run in the folder to edit:
//   mogura_forms_driver EDIT [FILE]
// EDIT is one of the names in edits() below; FILE is the file an Open or an import
// chooses. Exits 0 when the edit said what it says on success, 1 when not, 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "app/program.h"
#include "os/file_layer.h"
#include "support/form_clicks.h"
#include "support/scripted_host.h"
#include "text/cp932.h"
#include "ui/forms.h"

namespace {

struct Driver {
  host::ScriptedHost host;
  app::Program program{os::posix_file_layer(), host};
  ui::Forms forms{program};
  std::string file;  // chosen by an Open or an import
  ui::TForm1& main() { return forms.Form1; }

  void start() {
    program.keep_backups([](const std::string&) {});
    main().event([&] { main().FormCreate(1024); });
    program.follow_folder();
  }
  void click_class(int row) { testing_support::click_class(main(), row); }
  void click_grid(int row) { testing_support::click_grid(main(), row); }
  // Lists class `c` in Show mode, as the grid clicks of every card edit need.
  void list(int c) {
    main().showclick();
    click_class(c - 1);
  }
  // The entry dialog, as the next grid click opens it: the subject typed (and the class
  // chosen), then OK.
  void fill_dialog(const std::string& subject, int to_class) {
    host.on_modal["TForm2"].push_back([this, subject, to_class](host::ModalForm&) {
      if (!subject.empty()) forms.Form2.memo1.set_text(subject);
      if (to_class > 0) forms.Form2.ComboBox1.item_index = to_class - 1;
      main().event([this] { forms.Form2.BitBtn1Click(); });
    });
  }
  bool said(const char* utf8) {
    for (const auto& m : host.messages) {
      if (m.text == text::sj(utf8)) return true;
    }
    return false;
  }
  bool no_error() const { return host.io_errors.empty(); }
};

using Edit = std::function<bool(Driver&)>;

// A table, one short entry an edit, longer than a function would be for that alone.
const std::map<std::string, Edit>& edits() {
  static const std::map<std::string, Edit> all = {
      {"add",
       [](Driver& d) {
         d.list(3);
         d.main().K1Click();
         d.fill_dialog("new card", 0);
         d.click_grid(d.main().listing.row_count);
         return d.no_error();
       }},
      // The entry dialog of an Add closed without OK, as its close box does.
      {"add_closed",
       [](Driver& d) {
         d.list(3);
         d.main().K1Click();
         d.host.on_modal["TForm2"].push_back([](host::ModalForm&) {});
         d.click_grid(d.main().listing.row_count);
         return d.no_error();
       }},
      {"insert",
       [](Driver& d) {
         d.list(3);
         d.main().K2Click();
         d.fill_dialog("inserted", 0);
         d.click_grid(2);
         return d.no_error();
       }},
      {"modify",
       [](Driver& d) {
         d.list(2);
         d.main().K3Click();
         d.fill_dialog("changed", 0);
         d.click_grid(3);
         return d.no_error();
       }},
      {"modify_set_class",
       [](Driver& d) {
         d.list(2);
         d.main().K3Click();
         d.fill_dialog("", 5);
         d.click_grid(2);
         return d.no_error();
       }},
      // A range of cards marked with two clicks, then Delete: the file is compacted.
      {"delete_range",
       [](Driver& d) {
         d.list(4);
         d.main().Delete1Click();
         d.click_grid(2);
         d.click_grid(4);
         d.main().event([&] { d.main().KX1Click(); });
         return d.no_error();
       }},
      {"class_add",
       [](Driver& d) {
         d.main().K1Click();
         d.click_class(0);
         return d.said("クラスが追加されました");
       }},
      {"class_insert",
       [](Driver& d) {
         d.main().K2Click();
         d.click_class(2);
         return d.said("クラスが挿入されました");
       }},
      {"class_delete",
       [](Driver& d) {
         d.main().Delete1Click();
         ui::ListBox& lb = d.main().ListBox1;
         lb.item_index = 1;
         for (int i = 0; i < lb.count(); ++i) lb.set_selected(i, i == 1 || i == 2);
         d.main().event([&] { d.main().ListBox1Click(); });
         d.main().event([&] { d.main().KX1Click(); });
         return d.said("クラスが削除されました");
       }},
      {"import",
       [](Driver& d) {
         d.host.chosen_files.push_back(d.file);
         d.main().event([&] { d.main().I1Click(); });
         return d.no_error();
       }},
      {"new",
       [](Driver& d) {
         d.main().event([&] { d.main().KO1Click(); });
         return d.no_error();
       }},
      // The window's Open on a data file of another folder, then a class inserted there:
      // its class list is that folder's, changed in the same change as its cards.
      {"open_class_insert",
       [](Driver& d) {
         d.host.chosen_files.push_back(d.file);
         d.main().event([&] { d.main().Open1Click(); });
         d.main().K2Click();
         d.click_class(2);
         return d.said("クラスが挿入されました");
       }},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const auto edit = argc >= 2 ? edits().find(argv[1]) : edits().end();
  if (edit == edits().end()) {
    std::fprintf(stderr, "usage: mogura_forms_driver EDIT [FILE]\n");
    return 2;
  }
  Driver d;
  if (argc >= 3) d.file = argv[2];
  d.start();
  return edit->second(d) ? 0 : 1;
}

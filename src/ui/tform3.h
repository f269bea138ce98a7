// The definition dialog "Field": five pages for the class names, field labels, titles,
// attribute names and search presets.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/host.h"
#include "ui/controls.h"

namespace ui {

class TForm1;
class TForm8;

class TForm3 : public host::ModalForm {
 public:
  TForm3(TForm1& main, TForm8& preset_editor);
  std::string_view form_name() const override { return "TForm3"; }
  void activate() override;

  std::string caption = "Field";
  std::array<std::string, 5> page_captions;  // TabSheet1..TabSheet5
  int active_page = 0;                       // stays where it was between openings
  Memo Memo1, Memo2, Memo3, Memo4;           // Class, Field, Title, Attribute
  ListBox ListBox1;                          // Class2: the preset lines

  void FormActivate();
  void BitBtn1Click();  // Class
  void BitBtn3Click();  // Field
  void BitBtn4Click();  // Title
  void BitBtn5Click();  // Attribute
  void BitBtn6Click();  // Class2
  void BitBtn2Click();  // CANCEL
  void ListBox1Click();

 private:
  void refill_presets();
  // False, with a message naming the page and the line, when a line of `lines`, cut to
  // `limit` bytes as it is saved, would not read back as one line of its file (a CR, a
  // byte 1A in it): nothing is then saved.
  bool lines_storable(const std::vector<std::string>& lines, int page, std::size_t limit);
  TForm1& main_;
  TForm8& editor_;
};

}  // namespace ui

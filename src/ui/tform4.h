// The version box "Version Information".
#pragma once

#include <string>

#include "host/host.h"
#include "ui/controls.h"

namespace ui {

class TForm4 : public host::ModalForm {
 public:
  TForm4();
  std::string_view form_name() const override { return "TForm4"; }

  std::string caption = "Version Information";
  Label Label1, Label2;
  void BitBtn1Click() { close(); }
};

// The splash window "プログラムのスタート", shown while the main window starts.
struct TForm5 {
  TForm5();
  std::string caption;
  Label Label1, Label2;
};

}  // namespace ui

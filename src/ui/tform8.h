// The preset editor "クラス２": one search preset line, edited in its controls.
#pragma once

#include "defs/definitions.h"
#include "host/host.h"
#include "ui/controls.h"

namespace ui {

class TForm8 : public host::ModalForm {
 public:
  explicit TForm8(defs::Definitions& defs);
  std::string_view form_name() const override { return "TForm8"; }
  void activate() override { FormActivate(); }

  std::string caption;
  Label Label1, Label2, Label3, Label4, Label5, Label7;
  Edit Edit1, Edit2, Edit3;
  CheckBox CheckBox1, CheckBox2, CheckBox3, CheckBox4;
  RadioButton RadioButton1, RadioButton2;

  void FormActivate();
  void BitBtn1Click();

 private:
  defs::Definitions& defs_;
};

}  // namespace ui

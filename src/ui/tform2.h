// The entry dialog "DataInput": the six fields of one card, edited over the shared
// record buffer.
#pragma once

#include "host/host.h"
#include "store/quiz_record.h"
#include "ui/controls.h"
#include "ui/entry_texts.h"

namespace ui {

class TForm1;

class TForm2 : public host::ModalForm {
 public:
  explicit TForm2(TForm1& main);
  std::string_view form_name() const override { return "TForm2"; }
  void activate() override;

  Label Label1, Label2, Label3, Label4, Label5, Label6, Label7;
  ComboBox ComboBox1, ComboBox2, ComboBox3;
  Edit Edit4, Edit3;
  Memo memo1, memo2;
  std::string caption = "DataInput";

  void FormActivate();
  void BitBtn1Click();
  void Button3Click();
  void ComboBox3Change();
  void BitBtn2Click();
  // Cancel, beside OK: the dialog ends and writes nothing, as Escape and the close box.
  void BitBtn3Click() { close(); }
  // OK wrote the card since the dialog was last shown.
  bool wrote() const { return wrote_; }

 private:
  // Add and Insert: the card is typed before anything is written; OK writes it and links
  // it in, in one change.
  bool for_new_card() const;
  void write_new_card();
  void show_texts(const store::QuizRecord& rec);
  // Edit3, Edit4, memo1 and memo2 as they were filled.
  ShownText note_, title_key_, subject_, body_;
  std::int32_t target() const;
  void read_target();
  TForm1& main_;
  // True while record_buffer holds the target as read, the links that OK writes back.
  bool holds_target_ = false;
  // The target and the card there as the dialog last read it: OK writes there, unless
  // another program changed the folder meanwhile and the card no longer stands there.
  std::int32_t target_ = -1;
  store::QuizRecord as_read_;
  bool gone_ = false;  // it no longer stands there
  bool wrote_ = false;
};

}  // namespace ui

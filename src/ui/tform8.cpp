/*
 * Edits one preset line: opening splits the line numbered preset_no into the controls, and OK
 * joins the controls into a comma-separated line in preset_edit. The caller sets preset_no before
 * opening and copies preset_edit back afterwards; closing without OK leaves preset_edit as it was.
 */
#include "ui/tform8.h"

#include "defs/presets.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "ui/shown_names.h"

namespace ui {

TForm8::TForm8(defs::Definitions& defs) : defs_(defs) {
  caption = text::sj("クラス２");
  Label1.caption = "SelectData1";
  Label2.caption = "SelectData2";
  Label7.caption = "Range";
  RadioButton1.caption = text::sj("ＡＮＤ");
  RadioButton2.caption = text::sj("ＯＲ");
  Edit1.max_length = 20;
  Edit2.max_length = 20;
  Edit3.max_length = 2;
}

void TForm8::FormActivate() {
  Label3.caption = attr_label(defs_, 1);
  Label4.caption = attr_label(defs_, 2);
  Label5.caption = attr_label(defs_, 3);
  // Presets count from 1, so with no number set yet the first one is shown.
  if (defs_.preset_no == 0) defs_.preset_no = 1;
  const defs::PresetFields f = defs::read_preset(defs_.preset_lines[static_cast<std::size_t>(defs_.preset_no)]);
  Edit1.text = f.select_data1;
  Edit2.text = f.select_data2;
  Edit3.text = std::string(text::cut_bytes(f.range, 2));
  // A flag that is neither "1" nor "0" leaves its control as the last opening left it.
  const std::string* flags[] = {&f.attr_flag1, &f.attr_flag2, &f.attr_flag3, &f.range_flag};
  CheckBox* boxes[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4};
  for (int i = 0; i < 4; ++i) {
    if (*flags[i] == "1") boxes[i]->checked = true;
    if (*flags[i] == "0") boxes[i]->checked = false;
  }
  if (f.and_flag == "1") {
    RadioButton1.checked = true;
    RadioButton2.checked = false;
  } else if (f.and_flag == "0") {
    RadioButton1.checked = false;
    RadioButton2.checked = true;
  }
}

void TForm8::BitBtn1Click() {
  // The line is cut to its 50 bytes after every step, as it grows.
  std::string line;
  auto add = [&line](std::string_view piece) {
    line += piece;
    line = std::string(text::cut_bytes(line, defs::kPresetBytes));
  };
  // An empty field keeps its comma, so the later fields keep their places: "abc", nothing, the
  // first and fourth boxes checked, AND and range 10 give "abc,,1,0,0,1,1,10".
  add(std::string(text::cut_bytes(Edit1.text, 20)) + "," + std::string(text::cut_bytes(Edit2.text, 20)) + ",");
  for (const CheckBox* box : {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4}) add(box->checked ? "1," : "0,");
  add(RadioButton1.checked ? "1," : "0,");
  add(text::cut_bytes(Edit3.text, 2));
  defs_.preset_edit = line;
  close();
}

}  // namespace ui

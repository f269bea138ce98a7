#include "ui/tform2.h"

#include "edit/card_move.h"
#include "edit/entry_record.h"
#include "os/io_result.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "ui/failure.h"
#include "ui/tform1.h"

namespace ui {

TForm2::TForm2(TForm1& main) : main_(main) {
  Edit4.max_length = 20;
  Edit3.max_length = 10;
  memo1.max_length = 128;
  memo2.max_length = 175;
}

void TForm2::activate() {
  if (const std::optional<os::IoError> failed = failure_of([this] { FormActivate(); })) {
    main_.prog.host.io_error_box(os::error_text(*failed));
  }
}

std::int32_t TForm2::target() const {
  return edit::entry_target(static_cast<edit::EntryMode>(main_.edit_mode), main_.listing, main_.prog.index);
}

// A read that fails leaves another record in the buffer (the one read before); OK must
// not write that record's links over the card.
void TForm2::read_target() {
  holds_target_ = false;
  target_ = target();
  main_.prog.file.read_record(target_);
  as_read_ = main_.prog.file.record_buffer;
  holds_target_ = true;
  gone_ = false;
}

void TForm2::FormActivate() {
  const defs::Definitions& d = main_.prog.defs;
  Label* labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
  for (int i = 0; i < 6; ++i) labels[i]->caption = d.field_names[static_cast<std::size_t>(i + 1)];
  const auto mode = static_cast<edit::EntryMode>(main_.edit_mode);
  store::DataFile& file = main_.prog.file;
  read_target();
  const store::QuizRecord& rec = file.record_buffer;
  Label7.caption =
      std::string(text::cut_bytes(edit::entry_heading(mode) + d.class_name(main_.listing.current_class), 80));
  main_.status.status_picture = app::kIdle;
  ComboBox1.clear();
  for (int c = 1; c <= defs::kClassLimit; ++c) ComboBox1.add(d.class_names[static_cast<std::size_t>(c)]);
  ComboBox1.text = d.class_name(rec.record_class());
  ComboBox2.clear();
  for (int a = 1; a <= defs::kAttrCount; ++a) ComboBox2.add(d.attr_names[static_cast<std::size_t>(a)]);
  ComboBox2.text = d.attr_name(rec.card_code().units());
  ComboBox3.clear();
  for (int t = 1; t <= defs::kTitleCount; ++t) ComboBox3.add(d.title_names[static_cast<std::size_t>(t)]);
  if (mode == edit::EntryMode::Modify) {
    Edit3.text = rec.note.str();
    ComboBox3.text = edit::title_of_key(rec.title_key.view(), d);
    Edit4.text = rec.title_key.str();
    memo1.set_text(rec.subject.view());
    memo2.set_text(rec.body.view());
  } else {
    Edit3.text.clear();
    ComboBox3.text.clear();
    Edit4.text.clear();
    memo1.clear();
    memo2.clear();
  }
}

void TForm2::BitBtn1Click() {
  main_.status.status_picture = app::kIdle;
  store::DataFile& file = main_.prog.file;
  if (gone_ || !main_.entry_card_still_stands(target_, as_read_)) {
    // The dialog stays open with what was typed, written nowhere.
    gone_ = true;
    main_.prog.host.message_box(text::sj("ほかのﾌﾟﾛｸﾞﾗﾑがﾃﾞｰﾀﾌｧｲﾙを変えたため、このｶｰﾄﾞはもうありません。"
                                         "入力した内容は書き込まれていません"),
                                caption, host::Buttons::Ok);
    return;
  }
  if (!holds_target_) {
    file.read_record(target_);
    holds_target_ = true;
  }
  edit::commit_entry(file.record_buffer, ComboBox1.item_index, ComboBox2.item_index, Edit3.text, Edit4.text,
                     memo1.text(), memo2.text());
  edit::write_card(file, main_.prog.index, target_, file.record_buffer);
  close();
}

void TForm2::Button3Click() {
  const edit::ListingState& st = main_.listing;
  if (st.selected_row <= 1) return;
  store::DataFile& file = main_.prog.file;
  const defs::Definitions& d = main_.prog.defs;
  holds_target_ = false;
  file.read_record(edit::copy_source(static_cast<edit::EntryMode>(main_.edit_mode), st));
  const store::QuizRecord& above = file.record_buffer;
  Edit3.text = above.note.str();
  ComboBox1.text = d.class_name(above.record_class());
  ComboBox1.item_index = -1;
  const int attr = above.card_code().units();
  ComboBox2.text = d.attr_name(attr);
  if (attr - 1 >= 0 && attr - 1 < static_cast<int>(ComboBox2.items().size())) ComboBox2.item_index = attr - 1;
  ComboBox3.text = edit::title_of_key(above.title_key.view(), d);
  Edit4.text = above.title_key.str();
  memo1.set_text(edit::count_on_subject(above.subject.view()));
  read_target();
}

void TForm2::ComboBox3Change() {
  if (ComboBox3.item_index < 0) return;
  Edit4.text = edit::title_key_after_pick(ComboBox3.item_index, Edit4.text);
}

void TForm2::BitBtn2Click() { main_.prog.host.print_form(*this); }

}  // namespace ui

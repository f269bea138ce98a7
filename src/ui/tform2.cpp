#include "ui/tform2.h"

#include "edit/card_move.h"
#include "edit/entry_record.h"
#include "edit/new_card.h"
#include "store/transaction.h"
#include "os/io_result.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "ui/failure.h"
#include "ui/shown_names.h"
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

bool TForm2::for_new_card() const { return static_cast<edit::EntryMode>(main_.edit_mode) != edit::EntryMode::Modify; }

void TForm2::show_texts(const store::QuizRecord& rec) {
  note_ = ShownText::of(rec.note.view());
  title_key_ = ShownText::of(rec.title_key.view());
  subject_ = ShownText::of(rec.subject.view());
  body_ = ShownText::of(rec.body.view());
  Edit3.text = note_.shown;
  Edit4.text = title_key_.shown;
  memo1.set_text(subject_.shown);
  memo2.set_text(body_.shown);
  // What the memos give back is what they show.
  subject_.shown = memo1.text();
  body_.shown = memo2.text();
}

void TForm2::FormActivate() {
  const defs::Definitions& d = main_.prog.defs;
  const std::array<Label*, 6> labels{&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
  for (int i = 0; i < 6; ++i) labels[static_cast<std::size_t>(i)]->caption = field_label(d, i + 1);
  const auto mode = static_cast<edit::EntryMode>(main_.edit_mode);
  wrote_ = false;
  // A new card is not in the file yet: the dialog shows the blank card its step would write.
  store::QuizRecord rec;
  rec.blank_texts();
  rec.set_code(edit::new_card_code(main_.listing.current_class));
  holds_target_ = gone_ = false;
  if (!for_new_card()) {
    read_target();
    rec = main_.prog.file.record_buffer;
  }
  Label7.caption =
      std::string(text::cut_bytes(edit::entry_heading(mode) + d.class_name(main_.listing.current_class), 80));
  main_.status.status_picture = app::kIdle;
  ComboBox1.clear();
  for (int c = 1; c <= defs::kClassLimit; ++c) ComboBox1.add(d.class_names[static_cast<std::size_t>(c)]);
  ComboBox1.text = d.class_name(rec.record_class());
  ComboBox2.clear();
  for (int a = 1; a <= defs::kAttrCount; ++a) ComboBox2.add(attr_label(d, a));
  ComboBox2.text = attr_label(d, rec.card_code().units());
  ComboBox3.clear();
  for (int t = 1; t <= defs::kTitleCount; ++t) ComboBox3.add(d.title_names[static_cast<std::size_t>(t)]);
  if (mode == edit::EntryMode::Modify) {
    ComboBox3.text = edit::title_of_key(rec.title_key.view(), d);
    show_texts(rec);
  } else {
    ComboBox3.text.clear();
    show_texts(store::QuizRecord{});
  }
}

void TForm2::BitBtn1Click() {
  main_.status.status_picture = app::kIdle;
  if (for_new_card()) return write_new_card();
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
  edit::commit_entry(file.record_buffer, ComboBox1.item_index, ComboBox2.item_index, note_.written(Edit3.text),
                     title_key_.written(Edit4.text), subject_.written(memo1.text()), body_.written(memo2.text()));
  // A move the chain refuses is told, and the dialog closes as after a write.
  if (const std::optional<store::ChainStop> stop =
          stop_of([&] { edit::write_card(file, main_.prog.index, target_, file.record_buffer); }))
    show_stop(main_.prog.host, *stop);
  wrote_ = true;
  close();
}

void TForm2::write_new_card() {
  store::DataFile& file = main_.prog.file;
  if (gone_ || !main_.new_card_place_still_stands()) {
    gone_ = true;
    main_.prog.host.message_box(text::sj("ほかのﾌﾟﾛｸﾞﾗﾑがﾃﾞｰﾀﾌｧｲﾙを変えたため、このｶｰﾄﾞを入れる場所はもうありません。"
                                         "入力した内容は書き込まれていません"),
                                caption, host::Buttons::Ok);
    return;
  }
  // The blank card, its links and what was typed into it stand or go together.
  store::Change change(file, main_.new_card_place.insert ? "insert" : "add");
  // A step that refuses throws its damage, written nothing: the dialog stays.
  if (!main_.place_new_card()) return;
  const std::int32_t card = main_.listing.new_card;
  file.read_record(card);
  edit::commit_entry(file.record_buffer, ComboBox1.item_index, ComboBox2.item_index, note_.written(Edit3.text),
                     title_key_.written(Edit4.text), subject_.written(memo1.text()), body_.written(memo2.text()));
  edit::write_card(file, main_.prog.index, card, file.record_buffer);
  change.commit();
  wrote_ = true;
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
  note_ = ShownText::of(above.note.view());
  Edit3.text = note_.shown;
  ComboBox1.text = d.class_name(above.record_class());
  ComboBox1.item_index = -1;
  const int attr = above.card_code().units();
  ComboBox2.text = attr_label(d, attr);
  if (attr - 1 >= 0 && attr - 1 < static_cast<int>(ComboBox2.items().size())) ComboBox2.item_index = attr - 1;
  ComboBox3.text = edit::title_of_key(above.title_key.view(), d);
  title_key_ = ShownText::of(above.title_key.view());
  Edit4.text = title_key_.shown;
  subject_ = ShownText::of(edit::count_on_subject(above.subject.view()));
  memo1.set_text(subject_.shown);
  subject_.shown = memo1.text();
  // The card being edited is read again: OK writes over its links as read. A new card
  // has nothing in the file to read yet.
  if (!for_new_card()) read_target();
}

void TForm2::ComboBox3Change() {
  if (ComboBox3.item_index < 0) return;
  Edit4.text = edit::title_key_after_pick(ComboBox3.item_index, Edit4.text);
}

void TForm2::BitBtn2Click() { main_.prog.host.print_form(*this); }

}  // namespace ui

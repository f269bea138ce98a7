// The card edits: add, insert, modify and delete, on the same steps as the main window's
// edit modes and the entry dialog, so that both write the same bytes.
#include <iostream>

#include "app/indexed_add.h"
#include "app/indexed_change.h"
#include "cli/tool.h"
#include "edit/card_move.h"
#include "edit/entry_record.h"
#include "edit/new_card.h"
#include "edit/range_delete.h"

namespace cli {

bool Tool::list_for_edit(Options& o, edit::ListingState& st) {
  if (!require_open()) return false;
  host_.confirms = true;
  st.current_class = o.cls.value_or(0);
  const std::vector<search::ListedRow> rows = listing(o, st.current_class);
  st.row_count = static_cast<int>(rows.size());
  if (rows.size() > static_cast<std::size_t>(edit::kMaxRows)) st.row_records.resize(rows.size() + 1, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) st.row_records[i + 1] = rows[i].record;
  return !rows.empty();
}

void Tool::require_rows(const edit::ListingState& st, int first, int last) const {
  for (int r : {first, last}) {
    if (!st.listed(r)) {
      throw Refusal{std::to_string(r) + " 行目は一覧にありません (一覧の行数: " + std::to_string(st.row_count) + ")" +
                    past_the_cap(r)};
    }
  }
}

void fill_card(store::QuizRecord& rec, const CardFields& card, bool keep_texts) {
  const int cls = card.cls.value_or(rec.card_code().tens()), attr = card.attr.value_or(rec.card_code().units());
  rec.set_code(store::CardCode::of(cls, attr));
  // The dialog shows a card's texts in Modify mode and empty fields for a new card.
  auto shown = [keep_texts](const auto& field) { return keep_texts ? field.str() : std::string(); };
  // No item picked: class and attribute stay as just set.
  edit::commit_entry(rec, -1, -1, card.note.value_or(shown(rec.note)), card.title.value_or(shown(rec.title_key)),
                     card.subject.value_or(shown(rec.subject)), card.body.value_or(shown(rec.body)));
}

void Tool::write_card(const CardFields& card, std::int32_t record, bool keep_texts) {
  store::QuizRecord& rec = program_.file.record_buffer;
  fill_card(rec, card, keep_texts);
  // A card given another class moves to the end of its new class, as the dialog's OK does.
  edit::write_card(program_.file, program_.index, record, rec);
}

int Tool::fill_new_card(Options& o, edit::EntryMode mode, const edit::ListingState& st, app::IndexedAdd* by_index) {
  // The dialog's OK on the blank card the step wrote.
  const std::int32_t card = edit::entry_target(mode, st, program_.index);
  program_.file.read_record(card);
  write_card(o.card, card, false);
  // A card placed from the index leaves the tables known: the index is told of it
  // instead of the chain being walked again.
  if (by_index) {
    by_index->finish(program_);
  } else {
    program_.walk();
  }
  commit_change();
  std::cout << card << '\n';
  return result(kDone);
}

int Tool::cmd_add(Options& o) {
  edit::ListingState st;
  if (!require_open()) return kReported;
  // A class whose first card the index names lists that card: the listing, which reads
  // a grid's worth of the class, has nothing to add.
  host_.confirms = true;
  st.current_class = o.cls.value_or(0);
  if (std::optional<app::IndexedAdd> by_index = app::IndexedAdd::append(program_, st)) {
    return fill_new_card(o, edit::EntryMode::Add, st, &*by_index);
  }
  if (!list_for_edit(o, st)) return kReported;
  if (!edit::append_step(program_.file, program_.index, st)) return kReported;
  return fill_new_card(o, edit::EntryMode::Add, st);
}

int Tool::cmd_insert(Options& o) {
  edit::ListingState st;
  if (!list_for_edit(o, st)) return kReported;
  const int row = o.numbers[0];
  require_rows(st, row, row);
  if (std::optional<app::IndexedAdd> by_index = app::IndexedAdd::insert(program_, st, row)) {
    return fill_new_card(o, edit::EntryMode::Insert, st, &*by_index);
  }
  // The class list's current item is the listed class, as after a click on it.
  if (!edit::insert_step(program_.file, program_.index, st, row, st.current_class - 1)) return kReported;
  return fill_new_card(o, edit::EntryMode::Insert, st);
}

int Tool::cmd_modify(Options& o) {
  edit::ListingState st;
  if (!list_for_edit(o, st)) return kReported;
  require_rows(st, o.numbers[0], o.numbers[0]);
  st.selected_row = o.numbers[0];
  const std::int32_t card = edit::entry_target(edit::EntryMode::Modify, st, program_.index);
  program_.file.read_record(card);
  std::optional<app::IndexedChange> by_index =
      app::IndexedChange::before(program_, card, o.card.cls.value_or(program_.file.record_buffer.card_code().tens()));
  write_card(o.card, card, true);
  if (by_index) by_index->after(program_);
  return result(kDone);
}

int Tool::cmd_delete(Options& o) {
  edit::ListingState st;
  if (!list_for_edit(o, st)) return kReported;
  const int first = o.numbers[0], last = o.numbers.size() > 1 ? o.numbers[1] : first;
  require_rows(st, first, last);
  const std::int32_t before = program_.index.record_count;
  store::Compacted compacted;
  bool deleted = false;
  try {
    deleted = edit::delete_row_range(program_.file, program_.index, st, first, last, &compacted);
  } catch (const store::ChainStop& stop) {
    say(stop.message().text);  // then refused as any deletion that deleted nothing
  }
  tell_compacted(compacted);
  if (!deleted) {
    throw Refusal{"削除しませんでした: " + std::to_string(first) + " 行目のクラスには先頭のほかにカードがありません"};
  }
  commit_change();
  std::cout << before - program_.index.record_count << '\n';
  return result(kDone);
}

}  // namespace cli

/*
 * Works out what a card entry starts from and what it stores: the heading, the record to copy
 * from, the record to write, and the text rules for title key and subject. Nothing here touches
 * the data file; commit_entry fills a record in memory and its caller writes it.
 */
#include "edit/entry_record.h"

#include <algorithm>

#include "text/cp932.h"
#include "text/sjis.h"

namespace edit {

std::string entry_heading(EntryMode mode) {
  switch (mode) {
    case EntryMode::Modify: return text::sj("編集できます:");
    case EntryMode::Add: return text::sj("このクラスの最後に追加されます:");
    case EntryMode::Insert: return text::sj("選択した行に挿入されます:");
  }
  return std::string();
}

std::int32_t entry_target(EntryMode mode, const ListingState& st, const store::ChainIndex& index) {
  // The new card: record_count + 1 before the step raised the count, in a file the
  // program wrote; the step says where it went.
  if (mode != EntryMode::Modify) return st.new_card > 0 ? st.new_card : index.record_count;
  if (!st.listed(st.selected_row)) return -1;
  return st.row_records[static_cast<std::size_t>(st.selected_row)];
}

std::int32_t copy_source(EntryMode mode, const ListingState& st) {
  if (mode != EntryMode::Modify && st.card_above > 0) return st.card_above;
  // The row above the selection. The cap works only upward, so selected_row must be at least 1.
  return st.row_records[static_cast<std::size_t>(std::min(st.selected_row - 1, kMaxRows))];
}

bool same_card(const store::QuizRecord& a, const store::QuizRecord& b) {
  store::QuizRecord x = a, y = b;
  // Links are cleared on the copies, so cards differing only in their place in the chain compare
  // equal.
  x.next = x.spare_link = y.next = y.spare_link = 0;
  return x.encoded() == y.encoded();
}

std::string title_of_key(std::string_view title_key, const defs::Definitions& defs) {
  const std::string* title = defs.title_for_key(title_key);
  return title ? *title : std::string();
}

// A subject ending in "(その9)" comes back with "(その10)"; text after the number is dropped, and a
// subject without the mark is returned unchanged.
std::string count_on_subject(std::string_view subject) {
  static const std::string mark = text::sj("(その");
  const std::size_t at = subject.find(mark);
  if (at == std::string_view::npos) return std::string(subject);
  const std::size_t digits_at = at + mark.size();
  const std::string_view digits = subject.substr(digits_at, 2);
  std::string out(subject.substr(0, digits_at));
  out += std::to_string(text::leading_number(digits) + 1);
  out += ')';
  return std::string(text::cut_bytes(out, 128));
}

std::string title_key_after_pick(int item, std::string_view edit4_text) {
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
  if (item < 0 || item >= static_cast<int>(letters.size())) return std::string(edit4_text);
  const std::string_view t = text::cut_bytes(edit4_text, 6);
  std::string out(1, letters[static_cast<std::size_t>(item)]);
  // Only the first byte is replaced: item 2 turns "a12" into "c12", and an empty text into "c".
  if (t.size() > 1) out += t.substr(1);
  return out;
}

void commit_entry(store::QuizRecord& rec, int class_item, int attr_item, std::string_view note,
                  std::string_view title_key, std::string_view subject, std::string_view body) {
  rec.kind = store::kCard;
  // Read before set_code, so that a list without a valid selection keeps the record's own class or
  // attribute. Items count from 0: class item 2 gives class 3. The links stay untouched.
  const store::CardCode was = rec.card_code();
  const int cls = class_item >= 0 && class_item < defs::kClassLimit ? class_item + 1 : was.tens();
  const int attr = attr_item >= 0 && attr_item < defs::kAttrCount ? attr_item + 1 : was.units();
  rec.set_code(store::CardCode::of(cls, attr));
  rec.note.assign(note);
  rec.title_key.assign(text::cut_bytes(title_key, 6));
  rec.subject.assign(subject);
  rec.body.assign(body);
}

}  // namespace edit

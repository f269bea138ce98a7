#include "edit/new_card.h"

#include <algorithm>
#include <functional>

#include "edit/chain_plan.h"
#include "store/transaction.h"

namespace edit {

store::CardCode new_card_code(int current_class) { return store::CardCode::of(current_class > 0 ? current_class : 1, 1); }

void make_blank_card(store::QuizRecord& rec, int current_class) {
  rec.kind = store::kCard;
  rec.set_code(new_card_code(current_class));
  rec.title_key.assign_blank();
  rec.subject.assign_blank();
  rec.body.assign_blank();
}

std::function<void(store::QuizRecord&)> blank_card(int current_class) {
  return [current_class](store::QuizRecord& rec) { make_blank_card(rec, current_class); };
}

// The record a card added to class `cls` goes behind, as far as the chain index tells:
// the end marker itself where the class is the last of the chain.
static std::int32_t class_end_in_index(const store::ChainIndex& index, int cls) {
  // The tables end at the last class; a listing of no class (class 0) adds to class 1.
  const auto c = static_cast<std::size_t>(std::clamp(cls, 1, store::kMaxClass));
  const std::int32_t last = index.class_last[c];
  // The walk fills in an empty class below the highest with the class before it; the
  // highest class has no class above it to be filled from.
  if (last == 0 && c > 1 && index.class_first[c] == 0) return index.class_last[c - 1];
  return last;
}

std::int32_t end_of_class(const ChainPlan& plan, const store::ChainIndex& index, int cls) {
  const std::int32_t last = class_end_in_index(index, cls);
  // The end marker counts with the last class of the chain: that class ends right
  // before it.
  return last == plan.end_marker() ? plan.before(last) : last;
}

bool prepare_append_step(store::DataFile& file, const store::ChainIndex& index, ListingState& st) {
  if (st.row_count < 1) return false;
  std::int32_t last = class_end_in_index(index, new_card_code(st.current_class).tens());
  // The end marker counts with the last class of the chain; the card before it is the
  // last one the walk found.
  if (last > 0 && last < file.file_records()) {
    file.read_record(last);
    if (file.record_buffer.kind == store::kEndMarker) last = index.last_chain_record;
  }
  st.new_card = 0;
  st.card_above = last;
  st.selected_row = st.row_count + 1;
  return true;
}

bool prepare_insert_step(ListingState& st, int r) {
  if (!st.listed(r)) return false;
  st.new_card = 0;
  st.card_above = r > 1 ? st.row_records[static_cast<std::size_t>(r - 1)] : 0;
  st.selected_row = r;
  return true;
}

bool append_step(store::DataFile& file, store::ChainIndex& index, ListingState& st) {
  const int n = st.row_count;
  if (n < 1) return false;
  store::Change change(file, "add");
  ChainPlan plan(file);
  plan.ready_for_a_new_card(index);
  // The class's end comes from the chain index, not from the listing: the grid shows
  // 5,000 rows at most, and a listing that hides cards (an unchecked attribute, a note
  // search) does not end where the class ends.
  const std::int32_t last = end_of_class(plan, index, new_card_code(st.current_class).tens());
  // The class's last card is followed by a card of another class, or by the end marker:
  // then the listed class is the last one in the chain.
  const bool in_middle = plan.reached(last) && plan.now(last).next != plan.end_marker();
  plan.new_card_behind(last, blank_card(st.current_class));
  plan.keeps_every_card();
  plan.commit();
  change.commit();
  st.new_card = plan.new_card();
  st.card_above = last;
  st.add_in_middle = in_middle ? 1 : 0;
  st.selected_row = n + 1;
  // A grid with room shows the new card on the row after the last.
  if (!in_middle && st.room_after_last()) st.row_records[static_cast<std::size_t>(n + 1)] = st.new_card;
  ++index.last_chain_record;
  ++index.record_count;
  return true;
}

bool insert_step(store::DataFile& file, store::ChainIndex& index, ListingState& st, int r, int class_item) {
  if (!st.listed(r)) return false;
  store::Change change(file, "insert");
  ChainPlan plan(file);
  plan.ready_for_a_new_card(index);
  // The new card goes where the predecessor's link went. That is the card of row r in a
  // listing of every card of the class; a listing that hides cards (an unchecked
  // attribute, a note search) or a listing of another class than the current item can
  // leave cards between the two, which a link straight to row r would cut out of the chain.
  std::int32_t before = 0;
  if (r > 1) {
    before = st.row_records[static_cast<std::size_t>(r - 1)];
  } else if (class_item > 0 && class_item <= store::kMaxClass) {
    before = index.class_last[static_cast<std::size_t>(class_item)];
    // In a chain out of class order the last record of the class before can be the end
    // marker, or lie off the chain: the card then goes right before the card of row 1.
    if (!plan.reached(before) || before == plan.end_marker()) before = plan.before(st.row_records[1]);
  }
  plan.new_card_behind(before, blank_card(st.current_class));
  plan.keeps_every_card();
  plan.commit();
  change.commit();
  st.new_card = plan.new_card();
  st.card_above = r > 1 ? st.row_records[static_cast<std::size_t>(r - 1)] : 0;
  st.selected_row = r;
  st.row_records[static_cast<std::size_t>(r)] = st.new_card;
  ++index.last_chain_record;
  ++index.record_count;
  return true;
}

}  // namespace edit

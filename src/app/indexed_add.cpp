#include "app/indexed_add.h"

#include "edit/chain_walk.h"
#include "edit/new_card.h"
#include "index/file_stamp.h"

namespace app {

std::optional<IndexedAdd> IndexedAdd::append(Program& p, edit::ListingState& st) {
  if (!p.search_index) return std::nullopt;
  store::DataFile& file = p.file;
  cardindex::SearchIndex& index = *p.search_index;
  const std::optional<cardindex::SearchIndex::ChainEnd> end = index.chain_end(file);
  if (!end) return std::nullopt;
  store::ChainIndex t = p.index;
  const int c = edit::new_card_code(st.current_class).tens();
  const std::int32_t e = end->end_marker;
  const auto cls = static_cast<std::size_t>(c);
  // The end marker as the file's last record. One right behind the record an edit given
  // up left off the chain would have the new card go there: that is the walk's to tell.
  if (t.record_count < 1 || e == t.record_count + 2 || file.file_records() != e + 1 || c < 1 ||
      c > store::kMaxClass || t.class_first[cls] == 0)
    return std::nullopt;
  // The class's last record counts the end marker when the class is the chain's last.
  // The class shows a card: its first record is one.
  file.read_record(t.class_first[cls]);
  if (file.record_buffer.kind != store::kCard || file.record_buffer.record_class() != c) return std::nullopt;
  const bool at_end = t.class_last[cls] == e;
  const std::int32_t after = at_end ? end->before_end : t.class_last[cls];
  file.read_record(e);
  const store::QuizRecord marker_rec = file.record_buffer;
  file.read_record(end->before_end);
  store::QuizRecord before_rec = file.record_buffer;
  file.read_record(after);
  store::QuizRecord after_rec = file.record_buffer;
  if (marker_rec.kind != store::kEndMarker || before_rec.next != e || (after_rec.next == e) != at_end) {
    return std::nullopt;
  }
  bool new_card_last = false;
  std::optional<cardindex::Delta> delta = index.delta_with_card(file, after, e, t.last_chain_record, new_card_last);
  if (!delta) return std::nullopt;

  // The tables as the walk will find them: the end marker, counted with the chain's last
  // class and filled into the empty classes above it, stands one record on; the new card
  // is its class's last record, and that of the empty classes above it filled from it.
  for (std::int32_t& last : t.class_last) {
    if (last == e) last = e + 1;
  }
  if (!at_end) {
    t.class_last[cls] = e;
    for (std::size_t k = cls + 1; k < store::kMaxClass; ++k) {
      if (t.class_first[k] != 0 || t.class_last[k] != after) break;
      t.class_last[k] = e;
    }
  }
  ++t.record_count;
  if (new_card_last) t.last_chain_record = e;
  delta->chain = t;

  IndexedAdd add;
  add.delta_ = std::move(*delta);
  add.started_ = cardindex::coarse_now_ns();
  file.reserve(e + 2);
  store::QuizRecord card = marker_rec;
  edit::make_blank_card(card, st.current_class);
  store::QuizRecord marker = at_end ? card : before_rec;
  edit::make_end_marker(marker, e + 1);
  file.record_buffer = marker;
  file.write_record(e + 1);
  if (!at_end) {
    before_rec.next = e + 1;
    file.record_buffer = before_rec;
    file.write_record(end->before_end);
  }
  card.spare_link = card.next = at_end ? e + 1 : after_rec.next;
  file.record_buffer = card;
  file.write_record(e);
  if (!at_end) {
    after_rec.next = e;
    file.record_buffer = after_rec;
    file.write_record(after);
  }
  st.new_card = e;
  st.card_above = after;
  st.add_in_middle = at_end ? 0 : 1;
  st.selected_row = st.row_count + 1;
  if (at_end && st.row_count < edit::kMaxRows) st.row_records[static_cast<std::size_t>(st.row_count + 1)] = e;
  p.index = t;
  return add;
}

void IndexedAdd::finish(Program& p) {
  if (p.search_index) p.search_index->keep_delta(p.file, std::move(delta_), started_);
}

}  // namespace app

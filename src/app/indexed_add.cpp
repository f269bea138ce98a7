#include "app/indexed_add.h"

#include "edit/chain_walk.h"
#include "edit/new_card.h"
#include "cardindex/file_stamp.h"

namespace app {

std::optional<IndexedAdd> IndexedAdd::append(Program& p, edit::ListingState& st) {
  const std::optional<Start> s = start(p, st);
  if (!s) return std::nullopt;
  const auto cls = static_cast<std::size_t>(s->cls);
  // The class shows a card: its first record is one.
  if (p.index.class_first[cls] == 0) return std::nullopt;
  p.file.read_record(p.index.class_first[cls]);
  if (p.file.record_buffer.kind != store::kCard || p.file.record_buffer.record_class() != s->cls) return std::nullopt;
  // The class's last record counts the end marker when the class is the chain's last.
  const bool at_end = p.index.class_last[cls] == s->end.end_marker;
  const std::int32_t after = at_end ? s->end.before_end : p.index.class_last[cls];
  std::optional<IndexedAdd> add = place(p, st, *s, after, at_end);
  if (!add) return std::nullopt;
  st.card_above = after;
  st.add_in_middle = at_end ? 0 : 1;
  st.selected_row = st.row_count + 1;
  if (at_end && st.room_after_last()) st.row_records[static_cast<std::size_t>(st.row_count + 1)] = st.new_card;
  return add;
}

std::optional<IndexedAdd> IndexedAdd::insert(Program& p, edit::ListingState& st, int r) {
  // Row 1's card goes behind the class before, where the class's first record changes:
  // that is the walk's to tell.
  if (r < 2 || !st.listed(r)) return std::nullopt;
  const std::optional<Start> s = start(p, st);
  if (!s) return std::nullopt;
  // Behind a card of the class that is not its last record: the tables keep every class's
  // first and last record.
  const std::int32_t before = st.row_records[static_cast<std::size_t>(r - 1)];
  if (before == p.index.class_last[static_cast<std::size_t>(s->cls)] || before == s->end.before_end) {
    return std::nullopt;
  }
  p.file.read_record(before);
  if (p.file.record_buffer.kind != store::kCard || p.file.record_buffer.record_class() != s->cls) return std::nullopt;
  std::optional<IndexedAdd> add = place(p, st, *s, before, false);
  if (!add) return std::nullopt;
  st.card_above = before;
  st.selected_row = r;
  st.row_records[static_cast<std::size_t>(r)] = st.new_card;
  return add;
}

std::optional<IndexedAdd::Start> IndexedAdd::start(Program& p, const edit::ListingState& st) {
  if (!p.search_index) return std::nullopt;
  const std::optional<cardindex::SearchIndex::ChainEnd> end = p.search_index->chain_end(p.file);
  if (!end) return std::nullopt;
  const int c = edit::new_card_code(st.current_class).tens();
  const std::int32_t e = end->end_marker;
  // The end marker as the file's last record. One right behind the record an edit given
  // up left off the chain would have the new card go there: that is the walk's to tell.
  if (p.index.record_count < 1 || e == p.index.record_count + 2 || p.file.file_records() != e + 1 || c < 1 ||
      c > store::kMaxClass)
    return std::nullopt;
  return Start{*end, c};
}

std::optional<IndexedAdd> IndexedAdd::place(Program& p, edit::ListingState& st, const Start& s, std::int32_t after,
                                            bool at_end) {
  store::DataFile& file = p.file;
  const std::int32_t e = s.end.end_marker;
  file.read_record(e);
  const store::QuizRecord marker_rec = file.record_buffer;
  file.read_record(s.end.before_end);
  store::QuizRecord before_rec = file.record_buffer;
  file.read_record(after);
  store::QuizRecord after_rec = file.record_buffer;
  if (marker_rec.kind != store::kEndMarker || before_rec.next != e || (after_rec.next == e) != at_end) {
    return std::nullopt;
  }
  store::ChainIndex t = p.index;
  bool new_card_last = false;
  std::optional<cardindex::Delta> delta =
      p.search_index->delta_with_card(file, after, e, t.last_chain_record, new_card_last);
  if (!delta) return std::nullopt;

  // The tables as the walk will find them: the end marker, counted with the chain's last
  // class and filled into the empty classes above it, stands one record on. A card at
  // the end of its class is the class's last record, and that of the empty classes
  // above it filled from it.
  for (std::int32_t& last : t.class_last) {
    if (last == e) last = e + 1;
  }
  const auto cls = static_cast<std::size_t>(s.cls);
  if (!at_end && t.class_last[cls] == after) {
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
  // The writes of the chain plan's new card, in its order: after each, every card is on
  // the chain.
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
    file.write_record(s.end.before_end);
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
  p.index = t;
  return add;
}

void IndexedAdd::finish(Program& p) {
  if (p.search_index) p.search_index->keep_delta(p.file, std::move(delta_), started_);
}

}  // namespace app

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

namespace {

// The tables as the walk will find them once a card of class `cls` stands at the end
// marker's place `e`, behind `after`: the end marker, counted with the chain's last
// class and filled into the empty classes above it, stands one record on. A card at the
// end of its class is the class's last record, and that of the empty classes above it
// filled from it.
store::ChainIndex tables_with_card(store::ChainIndex t, std::int32_t e, std::int32_t after, int cls, bool at_end,
                                   bool new_card_last) {
  for (std::int32_t& last : t.class_last) {
    if (last == e) last = e + 1;
  }
  const auto k0 = static_cast<std::size_t>(cls);
  if (!at_end && t.class_last[k0] == after) {
    t.class_last[k0] = e;
    for (std::size_t k = k0 + 1; k < store::kMaxClass; ++k) {
      if (t.class_first[k] != 0 || t.class_last[k] != after) break;
      t.class_last[k] = e;
    }
  }
  ++t.record_count;
  if (new_card_last) t.last_chain_record = e;
  return t;
}

// The records around the new card, as read before the writes.
struct Around {
  store::QuizRecord marker;  // the end marker, at e
  store::QuizRecord before;  // the record linking to it, at before_end
  store::QuizRecord after;   // the record the card goes behind
};

// The writes of the chain plan's new card at `e`, in its order: after each, every card
// is on the chain.
void write_new_card(store::DataFile& file, int current_class, Around r, std::int32_t e, std::int32_t before_end,
                    std::int32_t after, bool at_end) {
  file.reserve(e + 2);
  store::QuizRecord card = r.marker;
  edit::make_blank_card(card, current_class);
  store::QuizRecord marker = at_end ? card : r.before;
  edit::make_end_marker(marker, e + 1);
  file.record_buffer = marker;
  file.write_record(e + 1);
  if (!at_end) {
    r.before.next = e + 1;
    file.record_buffer = r.before;
    file.write_record(before_end);
  }
  card.spare_link = card.next = at_end ? e + 1 : r.after.next;
  file.record_buffer = card;
  file.write_record(e);
  if (!at_end) {
    r.after.next = e;
    file.record_buffer = r.after;
    file.write_record(after);
  }
}

}  // namespace

std::optional<IndexedAdd> IndexedAdd::place(Program& p, edit::ListingState& st, const Start& s, std::int32_t after,
                                            bool at_end) {
  store::DataFile& file = p.file;
  const std::int32_t e = s.end.end_marker;
  Around r;
  file.read_record(e);
  r.marker = file.record_buffer;
  file.read_record(s.end.before_end);
  r.before = file.record_buffer;
  file.read_record(after);
  r.after = file.record_buffer;
  if (r.marker.kind != store::kEndMarker || r.before.next != e || (r.after.next == e) != at_end) {
    return std::nullopt;
  }
  bool new_card_last = false;
  std::optional<cardindex::Delta> delta =
      p.search_index->delta_with_card(file, after, e, p.index.last_chain_record, new_card_last);
  if (!delta) return std::nullopt;
  const store::ChainIndex t = tables_with_card(p.index, e, after, s.cls, at_end, new_card_last);
  delta->chain = t;

  IndexedAdd add;
  add.delta_ = std::move(*delta);
  add.started_ = cardindex::coarse_now_ns();
  write_new_card(file, st.current_class, r, e, s.end.before_end, after, at_end);
  st.new_card = e;
  p.index = t;
  return add;
}

void IndexedAdd::finish(Program& p) {
  if (p.search_index) p.search_index->keep_delta(p.file, std::move(delta_), started_);
}

}  // namespace app

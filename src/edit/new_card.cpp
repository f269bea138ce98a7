#include "edit/new_card.h"

#include "edit/chain_walk.h"

namespace edit {
namespace {

// The class a new card gets: the listed one, class 1 when nothing names a class (a card
// of class 0 would be lost to every listing).
store::CardCode new_card_code(int current_class) { return store::CardCode::of(current_class > 0 ? current_class : 1, 1); }

// Turns the record at `record` (the end marker, just read) into a blank card linked to
// `next`; the note keeps the end marker's blank.
void write_blank_card(store::DataFile& file, std::int32_t record, int current_class, std::int32_t next) {
  file.read_record(record);
  store::QuizRecord& rec = file.record_buffer;
  rec.kind = store::kCard;
  rec.set_code(new_card_code(current_class));
  rec.spare_link = rec.next = next;
  rec.title_key.assign_blank();
  rec.subject.assign_blank();
  rec.body.assign_blank();
  file.write_record(record);
}

void write_end_marker(store::DataFile& file, std::int32_t record) {
  make_end_marker(file.record_buffer, record);
  file.write_record(record);
}

// The last card of the chain pointed at the end marker, which moves up by one.
void follow_end_marker(store::DataFile& file, std::int32_t last_chain_record) {
  file.read_record(last_chain_record);
  ++file.record_buffer.next;
  file.write_record(last_chain_record);
}

}  // namespace

bool append_step(store::DataFile& file, store::ChainIndex& index, ListingState& st) {
  const int n = st.row_count;
  if (n < 1 || n >= kMaxRows) return false;
  if (!end_marker_in_place(file, index)) return false;
  const std::int32_t end = index.record_count + 1;
  const std::int32_t last = st.row_records[static_cast<std::size_t>(n)];
  file.read_record(last);
  const std::int32_t following = file.record_buffer.next;
  if (following < 0 || following >= file.file_records()) {
    report_damage(file, following);
    return false;
  }
  file.read_record(following);
  if (file.record_buffer.kind != store::kEndMarker) {
    st.add_in_middle = 1;
    st.selected_row = n + 1;
    file.read_record(last);
    const std::int32_t s = file.record_buffer.next;
    file.record_buffer.next = end;
    file.write_record(last);
    write_blank_card(file, end, st.current_class, s);
    follow_end_marker(file, index.last_chain_record);
    write_end_marker(file, end + 1);
  } else {
    if (following != end) {  // a second end marker: the card would go over the wrong record
      report_damage(file, following);
      return false;
    }
    st.add_in_middle = 0;
    st.selected_row = n + 1;
    // The listed class is the last: its last card already points at the end marker.
    write_blank_card(file, end, st.current_class, end + 1);
    st.row_records[static_cast<std::size_t>(n + 1)] = end;
    write_end_marker(file, end + 1);
  }
  ++index.last_chain_record;
  ++index.record_count;
  return true;
}

bool insert_step(store::DataFile& file, store::ChainIndex& index, ListingState& st, int r, int class_item) {
  if (!st.listed(r)) return false;
  if (!end_marker_in_place(file, index)) return false;
  const std::int32_t end = index.record_count + 1;
  st.selected_row = r;
  std::int32_t before = 0;
  if (r > 1) {
    before = st.row_records[static_cast<std::size_t>(r - 1)];
  } else if (class_item > 0 && class_item <= store::kMaxClass) {
    before = index.class_last[static_cast<std::size_t>(class_item)];
  }
  file.read_record(before);
  // The new card goes where the predecessor's link went. That is the card of row r in a
  // listing of every card of the class; a listing that hides cards (an unchecked
  // attribute, a note search) or a listing of another class than the current item can
  // leave cards between the two, which a link straight to row r would cut out of the chain.
  const std::int32_t after = file.record_buffer.next;
  file.record_buffer.next = end;
  file.write_record(before);
  write_blank_card(file, end, st.current_class, after);
  follow_end_marker(file, index.last_chain_record);
  st.row_records[static_cast<std::size_t>(r)] = end;
  write_end_marker(file, end + 1);
  ++index.last_chain_record;
  ++index.record_count;
  return true;
}

}  // namespace edit

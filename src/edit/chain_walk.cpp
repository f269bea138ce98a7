#include "edit/chain_walk.h"

namespace edit {

bool walk_to_end(store::DataFile& file, std::int32_t start, const std::function<void(std::int32_t)>& visit) {
  store::ChainCursor walk(file, start, start);
  while (walk.step()) {
    const std::int32_t r = walk.at();
    file.read_record(r);
    const bool end = file.record_buffer.kind == store::kEndMarker || r == walk.total() - 1;
    visit(r);
    if (end) {
      file.confirm_reads();  // the links the walk went by
      return true;
    }
  }
  file.confirm_reads();
  walk.report();
  return false;
}

bool end_marker_in_place(store::DataFile& file, const store::ChainIndex& index) {
  // The size alone does not tell: a card the walk does not count (a class above 100)
  // can stand where the end marker should.
  const std::int32_t end = index.record_count + 1;
  if (file.file_records() == end + 1) {
    file.read_record(end);
    if (file.record_buffer.kind == store::kEndMarker) return true;
  }
  report_damage(file, end);
  return false;
}

void make_end_marker(store::QuizRecord& rec, std::int32_t record) {
  rec.kind = store::kEndMarker;
  rec.spare_link = rec.next = record + 1;
  rec.code = 0;
  rec.blank_texts();
}

}  // namespace edit

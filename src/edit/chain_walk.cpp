#include "edit/chain_walk.h"

#include "text/cp932.h"
#include "text/sjis.h"

namespace edit {

void report_damage(store::DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

bool walk_to_end(store::DataFile& file, std::int32_t start, const std::function<void(std::int32_t)>& visit) {
  const std::int32_t total = file.file_records();
  std::int32_t r = start;
  for (std::int32_t steps = 0;; ++steps) {
    if (r < 0 || r >= total || steps >= total) {
      report_damage(file, r);
      return false;
    }
    file.read_record(r);
    const bool end = file.record_buffer.kind == store::kEndMarker || r == total - 1;
    const std::int32_t next = file.record_buffer.next;
    visit(r);
    if (end) return true;
    r = next;
  }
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

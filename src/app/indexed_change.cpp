/*
 * Splits the index's update around an in-place card write: the delta and clock reading are taken
 * first, and both are handed over afterwards.
 */
#include "app/indexed_change.h"

#include "cardindex/file_stamp.h"

namespace app {

std::optional<IndexedChange> IndexedChange::before(Program& p, std::int32_t record, int new_class) {
  const store::QuizRecord& rec = p.file.record_buffer;
  if (!p.search_index || rec.kind != store::kCard || rec.card_code().tens() != new_class) return std::nullopt;
  std::optional<cardindex::Delta> delta = p.search_index->delta_with_change(p.file, record);
  if (!delta) return std::nullopt;
  IndexedChange change;
  change.delta_ = std::move(*delta);
  change.started_ = cardindex::coarse_now_ns();
  return change;
}

void IndexedChange::after(Program& p) {
  // delta_ is moved out here, so one object serves one write.
  if (p.search_index) p.search_index->keep_delta(p.file, std::move(delta_), started_);
}

}  // namespace app

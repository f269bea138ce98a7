/*
 * Fills in the end marker in memory only; callers write it out.
 */
#include "edit/chain_walk.h"

namespace edit {

void make_end_marker(store::QuizRecord& rec, std::int32_t record) {
  rec.kind = store::kEndMarker;
  rec.spare_link = rec.next = record + 1;
  rec.code = 0;
  rec.blank_texts();
}

}  // namespace edit

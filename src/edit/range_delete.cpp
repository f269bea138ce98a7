/*
 * Turns a marked range of grid rows into cards dropped from a chain plan, compacts the file by
 * that plan, then walks the file again to refill the index.
 */
#include "edit/range_delete.h"

#include <algorithm>

#include "edit/chain_plan.h"
#include "edit/chain_walk.h"
#include "store/compaction.h"
#include "store/transaction.h"

namespace edit {

bool delete_row_range(store::DataFile& file, store::ChainIndex& index, const ListingState& st,
                      int delset_first, int delset_last, store::Compacted* compacted) {
  if (!st.listed(delset_first)) return false;
  store::Change change(file, "delete");
  // Each read_record below refills this one buffer, so c and second are copied out before the next
  // read.
  store::QuizRecord& rec = file.record_buffer;
  file.read_record(st.row_records[static_cast<std::size_t>(delset_first)]);
  const int c = rec.card_code().tens();
  if (c < 1 || c > store::kMaxClass) return false;
  const std::int32_t first = index.class_first[static_cast<std::size_t>(c)];
  if (first == 0) return false;
  file.read_record(first);
  const std::int32_t second = rec.next;
  if (second < 0 || second >= file.file_records()) {
    throw store::ChainStop::damage(second);
  }
  file.read_record(second);
  // A class keeps at least its first card.
  if (rec.kind == store::kEndMarker || rec.card_code().tens() != c) return false;
  ChainPlan plan(file);
  plan.ready_for_compaction();
  // Marks 3 to 9 in a listing of 7 rows drop rows 3 to 7; with delset_last 0 the loop drops
  // nothing.
  const int last = std::min(delset_last, st.row_count);
  for (int r = delset_first; r <= last; ++r) plan.drop(st.row_records[static_cast<std::size_t>(r)]);
  plan.keeps_every_card(true);
  const store::Compacted done = store::del_record(file, plan.compaction_changes(), "delete");
  if (compacted) *compacted = done;
  change.commit();
  // Only index is refilled here: st is const and still holds the record numbers from before.
  store::file_read_all(file, index);
  return true;
}

}  // namespace edit

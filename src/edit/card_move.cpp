#include "edit/card_move.h"

#include "edit/chain_plan.h"
#include "edit/chain_walk.h"
#include "store/transaction.h"

namespace edit {

void write_card(store::DataFile& file, store::ChainIndex& index, std::int32_t target, store::QuizRecord rec) {
  // The card's move is one change: its copy, its relinks and the end marker's return
  // stand or go together.
  store::Change change(file, "modify");
  auto in_place = [&] {
    file.record_buffer = rec;
    file.write_record(target);
    change.commit();
  };
  // Most edits keep the class: the chain is not followed for them.
  file.read_record(target);
  if (file.record_buffer.kind != store::kCard || file.record_buffer.card_code().tens() == rec.card_code().tens()) return in_place();
  ChainPlan plan(file);
  const std::int32_t e = plan.end_marker();
  if (!plan.reached(target) || target == 0 || e < 0) return in_place();
  const std::int32_t from = plan.before(target);
  const std::int32_t after = plan.end_of_run(rec.card_code().tens(), target);
  if (from < 0 || after == from) return in_place();
  const std::int32_t last = plan.before(e);
  const std::int32_t records = file.file_records();
  // The end marker's record holds a copy of the card while the card's own record is
  // passed over and linked in at its new place, so that after each write every card is
  // on the chain, once or, for a moment, twice. Then the end marker goes back to its
  // record and the file to its length.
  file.read_record(e);
  store::QuizRecord marker = file.record_buffer;
  make_end_marker(marker, e + 1);
  plan.write(e + 1, marker);
  plan.relink(last, e + 1);
  store::QuizRecord copy = rec;
  copy.next = plan.planned_next(after);
  plan.write(e, copy);
  plan.relink(after, e);
  plan.relink(from, plan.planned_next(target));
  plan.write(target, copy);
  plan.relink(after, target);
  make_end_marker(marker, e);
  plan.write(e, marker);
  for (const std::int32_t r : {last, target, from}) {
    if (plan.planned_next(r) == e + 1) plan.relink(r, e);
  }
  plan.cut_back_to(records);
  plan.keeps_every_card();
  plan.commit();
  change.commit();
  store::file_read_all(file, index);
}

}  // namespace edit

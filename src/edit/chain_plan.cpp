#include "edit/chain_plan.h"

#include <algorithm>

#include "edit/chain_walk.h"
#include "store/chain_cursor.h"

namespace edit {

// From the header, as far as the cursor goes: a record met twice closes a loop, and a link
// outside the records leaves the file; either is damage at the record holding the link.
// A link just past the last record, or a last record that is not the end marker, ends a
// chain whose end marker is missing. `visit` is given each record stood on and its links.
template <typename Cursor, typename Visit>
ChainPlan::Walk ChainPlan::follow(Cursor& walk, Visit visit) {
  Walk w;
  const std::int32_t total = walk.total();
  w.seen.assign(static_cast<std::size_t>(std::max(total, 0)), 0);
  for (;;) {
    if (walk.revisits(w.seen) || !walk.step()) {
      w.damage = walk.damage_record();
      return w;
    }
    const std::int32_t r = walk.at();
    w.seen[static_cast<std::size_t>(r)] = 1;
    w.order.push_back(r);
    visit(r, walk.link());
    if (const store::ChainEnd end = walk.end(); end != store::ChainEnd::None) {
      if (end == store::ChainEnd::EndMarker) {
        w.end = r;
      } else {
        w.end_missing = true;
      }
      return w;
    }
  }
}

ChainPlan::ChainPlan(store::DataFile& file) : file_(file), total_(file.file_records()) {
  links_.resize(static_cast<std::size_t>(total_));
  store::ChainCursor walk(file, 0, 0);
  Walk w = follow(walk, [&](std::int32_t n, const store::RecordLink& link) {
    links_[static_cast<std::size_t>(n)] = link;
  });
  walk.settle();
  order_ = std::move(w.order);
  seen_ = std::move(w.seen);
  end_ = w.end;
  damage_ = w.damage;
  end_missing_ = w.end_missing;
}

store::RecordLink ChainPlan::now(std::int32_t n) const { return links_[static_cast<std::size_t>(n)]; }

std::int32_t ChainPlan::before(std::int32_t n) const {
  if (!reached(n) || n == 0) return -1;
  const auto at = std::find(order_.begin(), order_.end(), n);
  return at == order_.begin() ? -1 : *(at - 1);
}

std::int32_t ChainPlan::end_of_run(int cls, std::int32_t passing_over) const {
  std::int32_t last = 0;
  for (const std::int32_t r : order_) {
    if (r == passing_over || r == 0) continue;
    const store::RecordLink link = now(r);
    if (link.kind == store::kEndMarker || (link.kind == store::kCard && link.card_code().tens() > cls)) break;
    last = r;
  }
  return last;
}

void ChainPlan::ready_for_a_new_card(const store::ChainIndex& index) {
  // The new card goes where the end marker stands, record_count + 1 in a file the program
  // wrote. An edit given up after it moved the end marker on leaves the record before it
  // off the chain: the new card goes there, and the end marker stays. Anywhere else a new
  // card takes the end marker's record: the check below sees to it that no card is
  // written over.
  const std::int32_t before_end = index.record_count + 1;
  slot_ = end_ == before_end + 1 && !reached(before_end) ? before_end : end_;
  if (damage_ < 0 && end_ >= 0) return;
  throw store::ChainStop::damage(damage_ >= 0 ? damage_ : order_.back(), damage_ < 0 && end_missing_);
}

void ChainPlan::ready_for_compaction() {
  if (damage_ < 0 && (end_ >= 0 || end_missing_)) return;
  throw store::ChainStop::damage(damage_ >= 0 ? damage_ : order_.back());
}

std::int32_t ChainPlan::planned_total() const {
  std::int32_t total = total_;
  for (const Step& s : steps_) total = std::max(total, s.record + 1);
  return cut_back_to_ >= 0 ? std::min(total, cut_back_to_) : total;
}

store::RecordLink ChainPlan::planned(std::int32_t n) const {
  if (const auto it = latest_whole_.find(n); it != latest_whole_.end()) {
    const store::QuizRecord& rec = wholes_[it->second];
    return {rec.next, rec.code, rec.kind};
  }
  store::RecordLink link = links_[static_cast<std::size_t>(n)];
  if (!dropped_.empty() && dropped_[static_cast<std::size_t>(n)]) link.kind = store::kDeleted;
  return link;
}

store::QuizRecord ChainPlan::current(std::int32_t n) {
  if (const auto it = latest_whole_.find(n); it != latest_whole_.end()) return wholes_[it->second];
  file_.read_record(n);
  return file_.record_buffer;
}

void ChainPlan::write(std::int32_t n, const store::QuizRecord& rec) {
  latest_whole_[n] = wholes_.size();
  wholes_.push_back(rec);
  steps_.push_back({n, Change::Whole, 0, wholes_.size() - 1});
}

void ChainPlan::relink(std::int32_t n, std::int32_t next) {
  store::QuizRecord rec = current(n);
  rec.next = next;
  write(n, rec);
}

void ChainPlan::recode(std::int32_t n, std::int16_t code) { steps_.push_back({n, Change::Code, code, 0}); }

void ChainPlan::drop(std::int32_t n) {
  if (n < 0 || n >= total_) return;
  if (dropped_.empty()) dropped_.assign(static_cast<std::size_t>(total_), 0);
  dropped_[static_cast<std::size_t>(n)] = 1;
  steps_.push_back({n, Change::Drop, 0, 0});
}

void ChainPlan::new_card_behind(std::int32_t after, const std::function<void(store::QuizRecord&)>& make_card) {
  const std::int32_t e = slot_ >= 0 ? slot_ : end_;
  if (e < 0 || end_ < 0 || !reached(after) || after == end_) {
    unplaced_ = true;  // the check reports it
    unplaced_at_ = after;
    return;
  }
  fresh_ = e;
  store::QuizRecord card = current(e);
  make_card(card);
  const std::int32_t following = planned(after).next;
  if (e != end_) {
    // The end marker stands one further on already.
    card.spare_link = card.next = following;
    write(e, card);
    relink(after, e);
  } else if (following != e) {
    // The record before the end marker passes over it: the old end marker is off the
    // chain before it becomes the card.
    const std::int32_t last = before(e);
    store::QuizRecord marker = current(last);
    make_end_marker(marker, e + 1);
    write(e + 1, marker);
    relink(last, e + 1);
    card.spare_link = card.next = following;
    write(e, card);
    relink(after, e);
  } else {
    store::QuizRecord marker = card;
    make_end_marker(marker, e + 1);
    write(e + 1, marker);
    card.spare_link = card.next = e + 1;
    write(e, card);
  }
}

void ChainPlan::keeps_every_card(bool compaction_follows) {
  // The planned links where the plan knows them, else the file's; the record buffer is
  // left holding the last record read from the file, as reading each would have left it.
  std::int32_t last_read = -1;
  const auto planned_links = [&](std::int32_t n) {
    if (latest_whole_.count(n) || reached(n)) return planned(n);
    last_read = n;
    return file_.link(n);
  };
  store::BasicChainCursor walk(file_, planned_links, planned_total(), 0, 0);
  const Walk after = follow(walk, [](std::int32_t, const store::RecordLink&) {});
  store::settle_walk(file_, last_read);
  std::int32_t wrong = -1;
  if (unplaced_) {
    wrong = unplaced_at_;
  } else if (after.damage >= 0) {
    wrong = after.damage;
  } else if (after.end < 0 && !(compaction_follows && after.end_missing)) {
    wrong = after.order.back();
  } else if (fresh_ >= 0 && !after.seen[static_cast<std::size_t>(fresh_)]) {
    wrong = fresh_;
  } else {
    for (const std::int32_t r : order_) {
      if (now(r).kind != store::kCard) continue;
      if (!dropped_.empty() && dropped_[static_cast<std::size_t>(r)]) continue;
      // A card reached now must still be reached, and still be a card, not the new one.
      if (!after.seen[static_cast<std::size_t>(r)] || r == fresh_ || planned(r).kind != store::kCard) {
        wrong = r;
        break;
      }
    }
  }
  if (wrong == -1 && !unplaced_) return;
  // The chain of the file itself ends without its end marker, and the plan changes no
  // more than that: compaction puts the end marker back.
  throw store::ChainStop::damage(wrong,
                                 damage_ < 0 && end_missing_ && after.damage < 0 && after.end < 0 && !unplaced_);
}

void ChainPlan::commit() {
  std::int32_t total = total_;
  for (const Step& s : steps_) total = std::max(total, s.record + 1);
  // Where the file system sets no space aside, a full disk is found by the writes below,
  // part way; the change is then given up as any failed write gives it up.
  if (total > total_) (void)file_.reserve(total);
  // Every record the plan writes or cuts away goes into the change's journal in one
  // piece before the first write.
  std::vector<std::int32_t> touched;
  touched.reserve(steps_.size());
  for (const Step& s : steps_) touched.push_back(s.record);
  if (cut_back_to_ >= 0) {
    for (std::int32_t r = cut_back_to_; r < total_; ++r) touched.push_back(r);
  }
  file_.protect(touched);
  store::QuizRecord& buffer = file_.record_buffer;
  for (const Step& s : steps_) {
    switch (s.change) {
      case Change::Whole: buffer = wholes_[s.whole]; break;
      case Change::Code:
        file_.read_record(s.record);
        buffer.code = s.code;
        break;
      case Change::Drop:
        file_.read_record(s.record);
        buffer.kind = store::kDeleted;
        buffer.body.assign_blank();
        break;
    }
    file_.write_record(s.record);
  }
  if (cut_back_to_ >= 0) file_.cut_back(cut_back_to_);
}

}  // namespace edit

namespace edit {

store::CompactChanges ChainPlan::compaction_changes() const {
  store::CompactChanges changes;
  for (const Step& s : steps_) {
    if (s.change == Change::Drop) changes.left_out.push_back(s.record);
    if (s.change == Change::Code) changes.codes.emplace_back(s.record, s.code);
  }
  return changes;
}

}  // namespace edit

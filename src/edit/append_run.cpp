#include "edit/append_run.h"

#include <algorithm>

#include "edit/chain_walk.h"
#include "edit/new_card.h"

namespace edit {

AppendRun::AppendRun(store::DataFile& file, const store::ChainIndex& index) : file_(file), plan_(file) {
  end_ = plan_.end_marker();
  const std::int32_t total = file.file_records();
  // The end marker on the last record: the new cards and the end marker after them grow
  // the file. One a given-up edit left a record behind (the Add step fills that record
  // first) or one that ends the chain elsewhere is left to the Add step itself.
  if (end_ < 0 || end_ != total - 1 || (end_ == index.record_count + 2 && !plan_.reached(index.record_count + 1))) return;
  const std::vector<std::int32_t>& order = plan_.order();
  int highest = 1;
  std::array<bool, store::kMaxClass + 1> holds{};
  for (std::size_t i = 1; i + 1 < order.size(); ++i) {
    const store::RecordLink link = plan_.now(order[i]);
    const int c = link.card_code().tens();
    // Deleted records on the chain, cards of no class and a chain out of class order
    // put a class's end elsewhere than behind its last card: the Add step finds it.
    if (link.kind != store::kCard || c < highest || c > store::kMaxClass) return;
    highest = c;
    holds[static_cast<std::size_t>(c)] = true;
    if (link.card_code().listed_attribute() >= 1) listed_[static_cast<std::size_t>(c)] = true;
  }
  for (int c = 1; c <= store::kMaxClass; ++c) {
    if (holds[static_cast<std::size_t>(c)]) last_card_[static_cast<std::size_t>(c)] = end_of_class(plan_, index, c);
  }
  before_end_ = order.size() >= 2 ? order[order.size() - 2] : -1;
  usable_ = before_end_ >= 0;
}

store::QuizRecord AppendRun::record(std::int32_t n) {
  if (const auto it = planned_.find(n); it != planned_.end()) return it->second;
  file_.read_record(n);
  return file_.record_buffer;
}

std::int32_t AppendRun::next_of(std::int32_t n) const {
  if (const auto it = planned_.find(n); it != planned_.end()) return it->second.next;
  return plan_.now(n).next;
}

std::int32_t AppendRun::add(int cls, const std::function<void(store::QuizRecord&)>& fill) {
  const std::int32_t e = end_;
  const std::int32_t last = last_card_[static_cast<std::size_t>(cls)];
  // As new_card_behind writes it: the end marker moves on by one record, the blank card
  // takes the old end marker's record behind `last`, and the dialog fills it in.
  store::QuizRecord card = record(e);
  blank_card(cls)(card);
  const std::int32_t following = next_of(last);
  if (following != e) {
    store::QuizRecord marker = record(before_end_);
    make_end_marker(marker, e + 1);
    planned_[e + 1] = marker;
    planned_[before_end_] = record(before_end_);
    planned_[before_end_].next = e + 1;
    card.spare_link = card.next = following;
    store::QuizRecord behind = record(last);
    behind.next = e;
    planned_[last] = behind;
  } else {
    store::QuizRecord marker = card;
    make_end_marker(marker, e + 1);
    planned_[e + 1] = marker;
    card.spare_link = card.next = e + 1;
    before_end_ = e;
  }
  fill(card);
  planned_[e] = card;
  end_ = e + 1;
  last_card_[static_cast<std::size_t>(cls)] = e;
  if (card.card_code().listed_attribute() >= 1) listed_[static_cast<std::size_t>(cls)] = true;
  return e;
}

void AppendRun::commit() {
  for (const auto& [n, rec] : planned_) plan_.write(n, rec);
  plan_.keeps_every_card();
  plan_.commit();
}

}  // namespace edit

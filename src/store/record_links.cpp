#include "store/record_links.h"

#include <algorithm>

namespace store {
namespace {

std::size_t stretches_for(std::int32_t count) {
  return (static_cast<std::size_t>(count) >> LinkTable::kStretchShift) + 1;
}

}  // namespace

void LinkTable::release() {
  area_.release();
  next_ = nullptr;
  rest_ = nullptr;
}

void LinkTable::reset(std::int32_t count) {
  release();
  count_ = std::max<std::int32_t>(count, 0);
  ready_.assign(stretches_for(count_), 0);
  run_ = 1;
  forget_chain_order();
}

bool LinkTable::gather(std::int32_t n, const std::uint8_t* records) {
  if (!next_) {
    // Room for an eighth more, as the mapping has: cards added one by one seldom need
    // the table made anew.
    const std::size_t room = static_cast<std::size_t>(count_) + std::max<std::size_t>(std::size_t{1} << kStretchShift,
                                                                                    static_cast<std::size_t>(count_) / 8);
    const std::size_t half = HugeArea::rounded(room * sizeof(std::int32_t));
    if (!area_.reserve(2 * half)) return false;
    next_ = static_cast<std::int32_t*>(area_.data());
    rest_ = reinterpret_cast<std::uint32_t*>(static_cast<char*>(area_.data()) + half);
  }
  // The stretch of n and, past the first gather, more of those not yet gathered (the
  // ones after it first, then from the file's start): a walk that goes on into new
  // stretches has most of the chain still ahead, wherever it jumps, and the threads are
  // started a few times per walk instead of once per stretch.
  const std::size_t first = static_cast<std::size_t>(n) >> kStretchShift;
  std::vector<std::size_t> stretches{first};
  for (std::size_t k = 1; k < ready_.size() && stretches.size() < run_; ++k) {
    const std::size_t s = (first + k) % ready_.size();
    if (!ready_[s]) stretches.push_back(s);
  }
  run_ = std::min<std::size_t>(run_ * 256, kMostRun);
  std::int32_t* next = next_;
  std::uint32_t* rest = rest_;
  const std::size_t records_total = static_cast<std::size_t>(count_);
  // Each thread's first touch of its part of the table is its own write.
  constexpr std::size_t kMask = (std::size_t{1} << kStretchShift) - 1;
  split_work(stretches.size() << kStretchShift, std::size_t{1} << 14, [&, next, rest](std::size_t from, std::size_t to) {
    // Item k is record k & kMask of stretch stretches[k >> kStretchShift].
    for (std::size_t k = from; k < to;) {
      const std::size_t piece_end = std::min(to, (k | kMask) + 1);
      const std::size_t at = stretches[k >> kStretchShift] << kStretchShift;
      const std::size_t end = std::min(at + (piece_end - 1 - ((k >> kStretchShift) << kStretchShift)) + 1, records_total);
      for (std::size_t i = at + (k & kMask); i < end; ++i) {
        const RecordLink link = RecordLink::of(RecordView(records + i * kRecordSize));
        next[i] = link.next;
        rest[i] = rest_of(link);
      }
      k = piece_end;
    }
  });
  for (const std::size_t k : stretches) ready_[k] = 1;
  return true;
}

void LinkTable::set(std::int32_t n, RecordLink link) {
  if (n >= count_) {
    // The file grew: the stretches from the old end to n are gathered anew when asked
    // for, from the table's room or, past it, into a new table.
    const std::size_t room = next_ ? area_.size() / 2 / sizeof(std::int32_t) : 0;
    if (static_cast<std::size_t>(n) >= room) {
      reset(n + 1);
      return;
    }
    const std::size_t from = static_cast<std::size_t>(count_) >> kStretchShift;
    count_ = n + 1;
    ready_.resize(stretches_for(count_), 0);
    std::fill(ready_.begin() + static_cast<std::ptrdiff_t>(from), ready_.end(), 0);
    forget_chain_order();
    return;
  }
  if (!has(n)) {
    forget_chain_order();
    return;
  }
  const auto i = static_cast<std::size_t>(n);
  if (next_[i] != link.next) forget_chain_order();
  next_[i] = link.next;
  rest_[i] = rest_of(link);
}

void LinkTable::forget(std::int32_t n) {
  forget_chain_order();
  if (n >= 0 && n < count_) ready_[static_cast<std::size_t>(n) >> kStretchShift] = 0;
}

}  // namespace store

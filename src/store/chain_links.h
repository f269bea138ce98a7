// A walk's view of the chain: the links of record n, from the data file's link table
// where the file is mapped, else from each record read as the walk reaches it.
#pragma once

#include <cstdint>
#include <vector>

#include "store/data_file.h"
#include "store/record_links.h"

namespace store {

// Following the chain through the file's own pages would wait on memory at each step;
// the table holds the links of all records in a few megabytes.
class ChainLinks {
 public:
  explicit ChainLinks(DataFile& file) : file_(file), table_(file.links()) {}

  // n within the file.
  RecordLink operator()(std::int32_t n) {
    last_ = n;
    if (table_) return table_->data()[n];
    return RecordLink::of(file_.look(n));
  }
  // For a walk that follows the chain from the header without jumping: record n is its
  // step i (from 0). Noted for the walks after it.
  RecordLink step(std::int32_t i, std::int32_t n) {
    if (table_) table_->note_step(static_cast<std::size_t>(i), n);
    return (*this)(n);
  }
  // The record after step i of such a walk, the one that step's link, `next`, leads to:
  // taken from the order noted before where it reaches so far, which spares waiting on
  // each link before the next record can be looked at.
  std::int32_t after(std::int32_t i, std::int32_t next) const {
    if (!table_) return next;
    const std::vector<std::int32_t>& order = table_->order();
    const auto k = static_cast<std::size_t>(i) + 1;
    if (k >= order.size()) return next;
    if (k + kAhead < order.size()) __builtin_prefetch(table_->data() + order[k + kAhead]);
    return order[k];
  }
  // True when the links come from the table, not from reading each record.
  bool gathered() const { return table_ != nullptr; }
  // Leaves record_buffer and the position as a walk that read each record it asked
  // for would have left them: holding the last one.
  void finish() {
    if (!table_ || last_ < 0) return;
    file_.look(last_);
    file_.settle();
  }

 private:
  static constexpr std::size_t kAhead = 16;
  DataFile& file_;
  LinkTable* table_;
  std::int32_t last_ = -1;
};

}  // namespace store

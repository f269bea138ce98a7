// The links of the chain: kind, code and next of each record, all that most walks of
// the data file need of most records, gathered from the mapped file into one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/quiz_record.h"

namespace store {

struct RecordLink {
  std::int32_t next;
  std::int16_t code;
  std::uint8_t kind;

  static RecordLink of(const RecordView& rec) { return {rec.next(), rec.code(), rec.kind()}; }
};

// The links of `count` records lying one after the other at `records`, in file order,
// gathered by several threads for many records.
class LinkTable {
 public:
  LinkTable(const std::uint8_t* records, std::int32_t count);
  ~LinkTable();
  LinkTable(const LinkTable&) = delete;
  LinkTable& operator=(const LinkTable&) = delete;

  // False when no memory could be had for the table.
  bool ok() const { return links_ != nullptr; }
  std::int32_t size() const { return count_; }
  const RecordLink* data() const { return links_; }
  // Record n changed: its links now, and the chain's order as far as known is dropped.
  void set(std::int32_t n, RecordLink link) {
    links_[static_cast<std::size_t>(n)] = link;
    order_.clear();
  }

  // The records reached from the header by their links, in order, as far as a walk has
  // followed them: each walk from the header notes its steps, and a later one takes the
  // record after each step from here rather than waiting on that step's link.
  const std::vector<std::int32_t>& order() const { return order_; }
  // Step i of a walk from the header was at record n.
  void note_step(std::size_t i, std::int32_t n) {
    if (i == order_.size()) order_.push_back(n);
  }

 private:
  RecordLink* links_ = nullptr;
  std::size_t bytes_ = 0;
  std::int32_t count_ = 0;
  std::vector<std::int32_t> order_;
};

}  // namespace store

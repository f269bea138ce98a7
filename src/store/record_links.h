// The links of the chain: kind, code and next of each record, all that most walks of
// the data file need of most records, gathered from the mapped file into one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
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
  bool ok() const { return next_ != nullptr; }
  std::int32_t size() const { return count_; }
  // The links of record n, 0 <= n < size().
  RecordLink at(std::int32_t n) const {
    const auto i = static_cast<std::size_t>(n);
    const std::uint32_t rest = rest_[i];
    return {next_[i], static_cast<std::int16_t>(rest & 0xFFFF), static_cast<std::uint8_t>(rest >> 16)};
  }
  // Record n changed: its links now. A changed `next` changes the chain.
  void set(std::int32_t n, RecordLink link) {
    const auto i = static_cast<std::size_t>(n);
    if (next_[i] != link.next) forget_chain_order();
    next_[i] = link.next;
    rest_[i] = rest_of(link);
  }

  // The chain as the last sound walk of it found it: the records from the header's next
  // to the end, in chain order. Kept until a write changes a `next`, so that a search
  // right after a walk need not walk the chain again; nullptr when none is kept.
  const std::vector<std::int32_t>* chain_order() const { return order_kept_ ? &order_ : nullptr; }
  void keep_chain_order(std::vector<std::int32_t> order) {
    order_ = std::move(order);
    order_kept_ = true;
  }
  void forget_chain_order() {
    order_kept_ = false;
    order_ = {};
  }

 private:
  static std::uint32_t rest_of(const RecordLink& link) {
    return static_cast<std::uint16_t>(link.code) | static_cast<std::uint32_t>(link.kind) << 16;
  }

  // The `next` links apart from the rest: a walk that jumps about the file follows them
  // one after the other, and half the table stays in the processor's cache where the
  // whole would not; kind and code are fetched beside each, not in the way.
  void* area_ = nullptr;
  std::int32_t* next_ = nullptr;
  std::uint32_t* rest_ = nullptr;  // code, and kind above it
  std::size_t bytes_ = 0;
  std::int32_t count_ = 0;
  std::vector<std::int32_t> order_;
  bool order_kept_ = false;
};

}  // namespace store

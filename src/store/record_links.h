// The links of the chain: kind, code and next of each record, all that most walks of
// the data file need of most records, gathered from the mapped file into one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "store/quiz_record.h"
#include "store/work_split.h"

namespace store {

using ChainOrder = std::shared_ptr<const std::vector<std::int32_t>>;

struct RecordLink {
  std::int32_t next;
  std::int16_t code;
  std::uint8_t kind;

  static RecordLink of(const RecordView& rec) { return {rec.next(), rec.code(), rec.kind()}; }
  CardCode card_code() const { return CardCode(code); }
};

// The links of the records of one data file, record n at n, gathered a few stretches at
// a time when a walk first asks for a record of them: a walk of a short chain through a
// large file gathers only around the stretches it passes through, and a walk of the
// whole chain gathers each stretch once, several threads sharing the work. The table is owned by
// the data file and reached only through it, so no walk keeps a view of it that a
// write could leave behind.
class LinkTable {
 public:
  // Records told apart as gathered or not: 1.4 MB of the file. The first gather of a walk
  // takes one stretch, on the calling thread; the next take 256 and then 4096 at once,
  // split over threads, so that a walk of a whole file of a million cards starts the
  // threads once, as gathering it whole would.
  static constexpr int kStretchShift = 12;

  LinkTable() = default;
  ~LinkTable() { release(); }
  LinkTable(const LinkTable&) = delete;
  LinkTable& operator=(const LinkTable&) = delete;

  // Forgets every link gathered: the table serves a file of `count` records from now on.
  void reset(std::int32_t count);
  // True when record n's links are in the table (n >= 0).
  bool has(std::int32_t n) const { return n < count_ && ready_[static_cast<std::size_t>(n) >> kStretchShift] != 0; }
  std::int32_t size() const { return count_; }
  // Gathers the stretch that holds record n, and maybe some after it, from the file's
  // records at `records`;
  // false when no memory could be had for it (the caller reads the record instead).
  bool gather(std::int32_t n, const std::uint8_t* records);
  // The links of record n, has(n).
  RecordLink at(std::int32_t n) const {
    const auto i = static_cast<std::size_t>(n);
    const std::uint32_t rest = rest_[i];
    return {next_[i], static_cast<std::int16_t>(rest & 0xFFFF), static_cast<std::uint8_t>(rest >> 16)};
  }
  // Record n was written with these links. A changed `next` changes the chain.
  void set(std::int32_t n, RecordLink link);
  // Record n may or may not hold what was last written to it (a write that failed).
  void forget(std::int32_t n);

  // The chain as the last sound walk of it found it: the records from the header's next
  // to the end, in chain order. Kept until a write changes a `next`, so that a search
  // right after a walk need not walk the chain again; null when none is kept. Shared:
  // a walk holding it keeps it, whatever a write forgets meanwhile.
  ChainOrder chain_order() const { return order_; }
  void keep_chain_order(std::vector<std::int32_t> order) {
    order_ = std::make_shared<const std::vector<std::int32_t>>(std::move(order));
  }
  void forget_chain_order() { order_.reset(); }

 private:
  static std::uint32_t rest_of(const RecordLink& link) {
    return static_cast<std::uint16_t>(link.code) | static_cast<std::uint32_t>(link.kind) << 16;
  }
  void release();

  // The `next` links apart from the rest: a walk that jumps about the file follows them
  // one after the other, and half the table stays in the processor's cache where the
  // whole would not; kind and code are fetched beside each, not in the way. Both halves
  // are reserved for the whole file and backed only where stretches were gathered.
  HugeArea area_;
  std::int32_t* next_ = nullptr;
  std::uint32_t* rest_ = nullptr;  // code, and kind above it
  std::int32_t count_ = 0;
  std::vector<std::uint8_t> ready_ = std::vector<std::uint8_t>(1, 0);  // per stretch: gathered
  static constexpr std::size_t kMostRun = 4096;  // stretches gathered at once at most
  std::size_t run_ = 1;                        // stretches the next gather takes at most
  ChainOrder order_;
};

}  // namespace store

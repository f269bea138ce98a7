// The links of the chain: kind, code and next of each record, all that most walks of
// the data file need of most records, gathered from the mapped file into one table.
#pragma once

#include <cstddef>
#include <cstdint>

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
  // Record n changed: its links now.
  void set(std::int32_t n, RecordLink link) { links_[static_cast<std::size_t>(n)] = link; }

 private:
  RecordLink* links_ = nullptr;
  std::size_t bytes_ = 0;
  std::int32_t count_ = 0;
};

}  // namespace store

// A walk's view of the chain: the links of record n, from the data file's link table
// where the file is mapped, else from each record read as the walk reaches it.
#pragma once

#include <cstdint>

#include "store/data_file.h"
#include "store/record_links.h"

namespace store {

// The record a walk reads after record n, whose link is `next`. Most records are followed
// by the next one in the file; where the walk takes n + 1 unless the link says otherwise,
// the processor can fetch that record's links before this link has come from memory,
// instead of waiting for it at every step.
inline std::int32_t next_after(std::int32_t n, std::int32_t next) {
  std::int32_t guess = n + 1;
  asm("" : "+r"(guess));  // so that the compiler does not take `next` for the guess
  if (__builtin_expect(next != guess, 0)) return next;
  return guess;
}

// Following the chain through the file's own pages would wait on memory at each step;
// the table holds the links of all records in a few megabytes.
class ChainLinks {
 public:
  explicit ChainLinks(DataFile& file) : file_(file), table_(file.links()) {}

  // n within the file.
  RecordLink operator()(std::int32_t n) {
    last_ = n;
    if (table_) return table_->at(n);
    return RecordLink::of(file_.look(n));
  }
  // True when the links come from the table, not from reading each record.
  bool gathered() const { return table_ != nullptr; }
  // Leaves record_buffer and the position as a walk that read each record it asked
  // for would have left them: holding the last one.
  // Then ends the walk in an I/O error where what it read was not the file's bytes.
  void finish() {
    if (table_ && last_ >= 0) {
      file_.look(last_);
      file_.settle();
    }
    file_.confirm_reads();
  }

 private:
  DataFile& file_;
  const LinkTable* table_;
  std::int32_t last_ = -1;
};

}  // namespace store

// The speed engine's fence: how the program goes fast on a large data file, and the
// rules that keep that safe. What runs on more than one thread, and the memory tricks of
// the walks, are here; the few pieces that live elsewhere are named below.
//
//  - Worker threads start only inside split_work and have ended when it returns. They
//    get `const` bytes (the mapped records, or a batch the calling thread made), an
//    immutable matcher (a `const RecordFilter`, whose keywords and fold tables never
//    change once made), and write only their own part of a result or their own scratch.
//    They never touch the record buffer, the host, the file layer or a DataFile.
//  - The other threads are WriteBehind's (write_behind.h), which hands a finished piece
//    to the temporary file being written while the calling thread makes the next piece,
//    touching neither that file nor the piece until it has waited; and the side thread
//    of ReplacingFile::commit (os/replacing_file.h), which is handed only OldPages: the
//    old file's mapping to let go and its handle for a hint to the system.
//  - The fold tables are built once, by the first thread that asks (search/fold.cpp);
//    the CP932 converters are per thread (text/cp932.cpp).
//  - Prefetching and the guessed next record are hints only: a walk gives the same
//    result without them.
//  - Large tables live in a HugeArea: reserved, backed only where touched, in huge pages
//    where the system offers them (os/memory.h); the file layer asks the same for the
//    data file's mapping (os/posix_mapping.cpp).
//  - SIMD stays inside the byte scanners (search/fold.cpp, text/text_file.cpp), which
//    read only the bytes of the text they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace store {

// Threads one split uses at most, the calling one included.
std::size_t work_threads();

// Calls part(begin, end) for consecutive parts of [0, n), each of at least `min_part`
// items, each on a thread of its own (the last on the calling thread), and returns when
// all are done. Where no thread can be started the calling thread does that part too.
// `part` must not throw.
void split_work(std::size_t n, std::size_t min_part, const std::function<void(std::size_t, std::size_t)>& part);

// Asks the processor to fetch the first `lines` cache lines at `at`; a hint only.
inline void fetch_ahead(const std::uint8_t* at, int lines) {
  for (int i = 0; i < lines; ++i) __builtin_prefetch(at + 64 * i);
}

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

// Zeroed memory for a large table, reserved whole and backed by the system only where it
// is touched; in huge pages where offered, since a walk that jumps about a large table
// would otherwise miss the page tables at nearly every step.
class HugeArea {
 public:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static std::size_t rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

  HugeArea() = default;
  ~HugeArea() { release(); }
  HugeArea(const HugeArea&) = delete;
  HugeArea& operator=(const HugeArea&) = delete;

  // Lets the old area go and reserves `bytes`; false when none could be had.
  bool reserve(std::size_t bytes);
  void release();
  void* data() const { return at_; }
  std::size_t size() const { return bytes_; }

 private:
  void* at_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace store

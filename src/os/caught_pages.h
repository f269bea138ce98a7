// Mapped file pages whose faults are caught: a read of a page the file no longer has
// (another program shrank it while it was mapped) sees zeros instead of killing the
// process with SIGBUS, and the fault is counted for the reader to find.
//
// The rules:
// - One SIGBUS handler for the process, installed by the program at its start
//   (catch_page_faults, from os::start_program) and kept. It keeps the handler that was
//   there before and passes on every SIGBUS that is not ours. Until it is installed no
//   stretch is watched, and the file layer reads a copy of the file instead of mapping it.
// - The handler looks the faulting address up in a fixed table of watched stretches,
//   without locks or memory of its own. Inside one, it maps anonymous zero pages over
//   the page that faulted (the whole huge page where the stretch starts at a huge-page
//   boundary, so that a file cut short by a gigabyte costs hundreds of faults, not
//   hundreds of thousands) and counts the fault for that stretch. Any other SIGBUS takes
//   the action it had before: the default one kills the process as it would have.
// - A stretch is watched from its CaughtPages' construction to its destruction; the
//   pages must stay mapped for that whole time. Any thread may read them: a fault on a
//   worker thread is counted like one on the reader's.
// - A count above zero means that some bytes read from the stretch were zeros in place
//   of the file's: everything read from it since it was watched is to be thrown away.
//   Bytes past the file's end inside its last page read as zeros without a fault, so the
//   reader also compares the file's size with what it expected.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// Installs the SIGBUS handler; once, at the program's start, before any thread is
// started (a second call does nothing).
void catch_page_faults();
// True once the handler is installed.
bool page_faults_caught();

class CaughtPages {
 public:
  // Watches [at, at + bytes). False from watched() when the table is full or no handler
  // is installed.
  CaughtPages(const void* at, std::size_t bytes);
  ~CaughtPages();
  CaughtPages(const CaughtPages&) = delete;
  CaughtPages& operator=(const CaughtPages&) = delete;

  bool watched() const { return slot_ >= 0; }
  // Faults caught in the stretch so far.
  std::uint32_t faults() const;

 private:
  int slot_ = -1;
};

}  // namespace os

// One writer at a time per folder: an exclusive lock on the folder itself (open for
// reading as a directory), so that it guards the folder's files also before QA.QAF
// exists, and needs no file of its own there. Holds within one program are counted,
// so that the data file, a rewrite and the command around them share one lock.
#pragma once

#include <string>

namespace os {

class FolderHold {
 public:
  FolderHold() = default;
  // Takes the lock of `folder`. A folder another program holds is waited for a short,
  // bounded while (a killed holder's lock is gone by then), then refused with
  // kAccessDenied (IoError).
  explicit FolderHold(const std::string& folder);
  ~FolderHold() { release(); }
  FolderHold(FolderHold&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  FolderHold& operator=(FolderHold&& other) noexcept;
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  void release();
  bool held() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

}  // namespace os

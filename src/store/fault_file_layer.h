// A file layer for tests that fails chosen operations: the n-th read, write, open,
// close, ... with a chosen code, once (a fault that clears) or from then on.
#pragma once

#include <array>
#include <optional>

#include "store/file_layer.h"

namespace store {

enum class FileOp { Open, Read, Write, Close, Size, Sync, Rename, Remove, Lock, Reserve, Count };

class FaultFileLayer : public FileLayer {
 public:
  explicit FaultFileLayer(FileLayer& inner) : inner_(inner) {}

  // The n-th call of `op` from now (1 = the next one) fails with `code`; with
  // `persistent` every later call of it fails too.
  void fail(FileOp op, int nth, int code, bool persistent = false);
  // A failing write first writes this many bytes of what it was given, as a disk that
  // fills up part of the way through a record does (0: nothing).
  void write_partly(std::size_t bytes) { partial_bytes_ = bytes; }
  void clear();
  // Calls of `op` seen so far.
  int calls(FileOp op) const { return calls_[static_cast<int>(op)]; }
  int failures() const { return failures_; }
  // Maps are refused unless passed on: the data file then reads through read_at, where
  // the faults are. With maps passed on, the records of a mapped file are read in place
  // and only the other operations can fail.
  void pass_maps(bool on) { pass_maps_ = on; }

  int open(const std::string& path, OpenMode mode, int& handle) override;
  int read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) override;
  int write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) override;
  int size(int handle, std::int64_t& bytes) override;
  int reserve(int handle, std::int64_t offset, std::int64_t n) override;
  int truncate(int handle, std::int64_t bytes) override { return inner_.truncate(handle, bytes); }
  int sync(int handle) override;
  void start_writeback(int handle, std::int64_t offset, std::int64_t n) override {
    inner_.start_writeback(handle, offset, n);
  }
  void forget_pages(int handle) override { inner_.forget_pages(handle); }
  int close(int handle) override;
  int lock(int handle) override;
  int identity(const std::string& path, FileId& id) override { return inner_.identity(path, id); }
  int identity(int handle, FileId& id) override { return inner_.identity(handle, id); }
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int sync_dir(const std::string& dir) override;
  std::string current_dir() override { return inner_.current_dir(); }
  const std::uint8_t* map(int handle, std::int64_t bytes) override {
    return pass_maps_ ? inner_.map(handle, bytes) : nullptr;
  }
  void unmap(const std::uint8_t* at, std::int64_t bytes) override { inner_.unmap(at, bytes); }

 private:
  struct Fault {
    int at_call;
    int code;
    bool persistent;
  };
  int check(FileOp op);

  FileLayer& inner_;
  std::array<int, static_cast<int>(FileOp::Count)> calls_{};
  std::array<std::optional<Fault>, static_cast<int>(FileOp::Count)> faults_{};
  int failures_ = 0;
  bool pass_maps_ = false;
  std::size_t partial_bytes_ = 0;
};

}  // namespace store

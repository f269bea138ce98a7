// A file layer for tests that fails chosen operations: the n-th read, write, open,
// close, ... with a chosen code, once (a fault that clears) or from then on; writes
// that stop part way; and changes to the real file under the reader (shrinking it, say)
// right before a chosen call. Files are mapped as the layer behind maps them, so that
// records are read the way the program reads them: a read is a read_at of a text file
// or the check after records were read from a mapping, and its fault is what that
// check reports.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "os/file_layer.h"

namespace os {

enum class FileOp { Open, Read, Write, Close, Size, Sync, Rename, Remove, Lock, Map, Reserve, Folder, Link, Count };

class FaultFileLayer : public FileLayer {
 public:
  explicit FaultFileLayer(FileLayer& inner) : inner_(inner) {}

  // The n-th call of `op` from now (1 = the next one) fails with `code`; with
  // `persistent` every later call of it fails too.
  void fail(FileOp op, int nth, int code, bool persistent = false);
  // The n-th write from now writes only its first `bytes` bytes, then fails with `code`.
  void write_short(int nth, std::size_t bytes, int code);
  // Right before the n-th call of `op` from now is passed on, `change` runs: a test
  // truncates or rewrites the real file there, as another program would.
  void change_at(FileOp op, int nth, std::function<void()> change);
  void clear();
  // Calls of `op` seen so far.
  int calls(FileOp op) const { return calls_[static_cast<int>(op)]; }
  int failures() const { return failures_; }

  int open(const std::string& path, OpenMode mode, int& handle) override;
  int read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) override;
  int write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) override;
  int size(int handle, std::int64_t& bytes) override;
  int reserve(int handle, std::int64_t offset, std::int64_t n) override;
  int truncate(int handle, std::int64_t bytes) override { return inner_.truncate(handle, bytes); }
  int take_mode(int handle, const std::string& from) override { return inner_.take_mode(handle, from); }
  int sync(int handle) override;
  void start_writeback(int handle, std::int64_t offset, std::int64_t n) override {
    inner_.start_writeback(handle, offset, n);
  }
  void forget_pages(int handle) override { inner_.forget_pages(handle); }
  int close(int handle) override;
  int lock(int handle) override;
  int size_of(const std::string& path, std::int64_t& bytes) override;
  int identity(const std::string& path, FileId& id) override { return inner_.identity(path, id); }
  int name_count(const std::string& path, std::uint64_t& names) override { return inner_.name_count(path, names); }
  int identity(int handle, FileId& id) override { return inner_.identity(handle, id); }
  int status(const std::string& path, FileStatus& out) override { return inner_.status(path, out); }
  int status(int handle, FileStatus& out) override { return inner_.status(handle, out); }
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int sync_dir(const std::string& dir) override;
  int lock_shared(int handle) override;
  std::string current_dir() override { return inner_.current_dir(); }
  // Folder calls (make, remove, list) count as Folder; link and clone as Link; look
  // is passed on as identity is.
  int make_folder(const std::string& path) override;
  int remove_folder(const std::string& path) override;
  int list_folder(const std::string& path, std::vector<std::string>& names) override;
  int look(const std::string& path, FileInfo& info) override { return inner_.look(path, info); }
  int link(const std::string& from, const std::string& to) override;
  int clone(int from, int to) override;
  int real_path(const std::string& path, std::string& real) override { return inner_.real_path(path, real); }
  int map(int handle, std::int64_t bytes, std::shared_ptr<const Mapping>& out) override;
  int check_read(int handle, const Mapping& map, std::int64_t expected) override;

 private:
  struct Fault {
    int at_call;
    int code;
    bool persistent;
    std::optional<std::size_t> short_by;  // a write that stops after this many bytes
  };
  struct Change {
    int at_call;
    std::function<void()> change;
  };
  // Counts the call; runs a change due at it; answers the fault due at it, if any.
  const Fault* check(FileOp op);
  int code_of(FileOp op) {
    const Fault* f = check(op);
    return f ? f->code : 0;
  }

  FileLayer& inner_;
  std::array<int, static_cast<int>(FileOp::Count)> calls_{};
  std::array<std::optional<Fault>, static_cast<int>(FileOp::Count)> faults_{};
  std::array<std::optional<Change>, static_cast<int>(FileOp::Count)> changes_{};
  int failures_ = 0;
};

}  // namespace os

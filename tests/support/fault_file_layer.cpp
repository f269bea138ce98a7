/*
 * Counts each call of a FileOp kind, then either answers it with a scheduled error or passes it to
 * the layer behind. Tests schedule by distance from now, stored as an absolute call number in one
 * slot per kind; check compares that number with the running count. An injected failure returns
 * before the inner layer is reached, except that a short write first puts down part of its bytes.
 */
#include "support/fault_file_layer.h"

#include <algorithm>
#include <utility>

namespace os {

void FaultFileLayer::fail(FileOp op, int nth, int code, bool persistent) {
  const int i = static_cast<int>(op);
  // After 4 reads, nth 3 gives at_call 7. A second fault for the same kind replaces the first.
  faults_[i] = Fault{calls_[i] + nth, code, persistent, std::nullopt};
}

void FaultFileLayer::write_short(int nth, std::size_t bytes, int code) {
  const int i = static_cast<int>(FileOp::Write);
  // Takes the same slot as fail(FileOp::Write, ...), so whichever was set last holds.
  faults_[i] = Fault{calls_[i] + nth, code, false, bytes};
}

void FaultFileLayer::change_at(FileOp op, int nth, std::function<void()> change) {
  const int i = static_cast<int>(op);
  // Kept apart from the faults, so one call can have both: the change runs, then the fault is
  // answered.
  changes_[i] = Change{calls_[i] + nth, std::move(change)};
}

void FaultFileLayer::clear() {
  // The counts in calls_ and failures_ stay; a later nth still starts from the calls seen.
  faults_.fill(std::nullopt);
  changes_.fill(std::nullopt);
}

const FaultFileLayer::Fault* FaultFileLayer::check(FileOp op) {
  const int i = static_cast<int>(op);
  // Counted before anything is decided, so failed calls count too and nth 1 means the very next
  // call.
  const int call = ++calls_[i];
  if (auto& c = changes_[i]; c && call == c->at_call) {
    // Moved out and the slot emptied first, so that the change can schedule another one without
    // destroying the function that is running.
    const std::function<void()> change = std::move(c->change);
    c.reset();
    change();
  }
  const auto& f = faults_[i];
  if (!f) return nullptr;
  // A single fault stays in its slot but is spent: with at_call 7, call 8 passes, while a
  // persistent one fails 7, 8 and onwards.
  if (call == f->at_call || (f->persistent && call > f->at_call)) {
    ++failures_;
    return &*f;
  }
  return nullptr;
}

int FaultFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  if (int rc = code_of(FileOp::Open)) return rc;
  return inner_.open(path, mode, handle);
}
int FaultFileLayer::read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) {
  // Zeroed first, so an injected failure does not leave an earlier read's count with the caller.
  got = 0;
  if (int rc = code_of(FileOp::Read)) return rc;
  return inner_.read_at(handle, offset, buf, n, got);
}
int FaultFileLayer::check_read(int handle, const Mapping& map, std::int64_t expected) {
  // A change due here runs after the caller took its bytes from the mapping and before the real
  // check, which then sees the changed file.
  if (int rc = code_of(FileOp::Read)) return rc;
  return inner_.check_read(handle, map, expected);
}
int FaultFileLayer::write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) {
  if (const Fault* f = check(FileOp::Write)) {
    // With 100 bytes asked of a 340-byte write, 100 go down; with 1000, all 340 do, and the write
    // still reports the fault's code.
    if (f->short_by && *f->short_by > 0) inner_.write_at(handle, offset, buf, std::min(n, *f->short_by));
    return f->code;
  }
  return inner_.write_at(handle, offset, buf, n);
}
int FaultFileLayer::reserve(int handle, std::int64_t offset, std::int64_t n) {
  if (int rc = code_of(FileOp::Reserve)) return rc;
  return inner_.reserve(handle, offset, n);
}
int FaultFileLayer::size(int handle, std::int64_t& bytes) {
  if (int rc = code_of(FileOp::Size)) return rc;
  return inner_.size(handle, bytes);
}
int FaultFileLayer::size_of(const std::string& path, std::int64_t& bytes) {
  // Shares its count with size, as sync_dir does with sync and lock_shared with lock.
  if (int rc = code_of(FileOp::Size)) return rc;
  return inner_.size_of(path, bytes);
}
int FaultFileLayer::sync(int handle) {
  if (int rc = code_of(FileOp::Sync)) return rc;
  return inner_.sync(handle);
}
int FaultFileLayer::close(int handle) {
  // An injected failure leaves the file open, so that the close can be tried again.
  if (int rc = code_of(FileOp::Close)) return rc;
  return inner_.close(handle);
}
int FaultFileLayer::lock(int handle) {
  if (int rc = code_of(FileOp::Lock)) return rc;
  return inner_.lock(handle);
}
int FaultFileLayer::lock_shared(int handle) {
  if (int rc = code_of(FileOp::Lock)) return rc;
  return inner_.lock_shared(handle);
}
int FaultFileLayer::rename(const std::string& from, const std::string& to) {
  if (int rc = code_of(FileOp::Rename)) return rc;
  return inner_.rename(from, to);
}
int FaultFileLayer::remove(const std::string& path) {
  if (int rc = code_of(FileOp::Remove)) return rc;
  return inner_.remove(path);
}
int FaultFileLayer::sync_dir(const std::string& dir) {
  if (int rc = code_of(FileOp::Sync)) return rc;
  return inner_.sync_dir(dir);
}
int FaultFileLayer::make_folder(const std::string& path) {
  if (int rc = code_of(FileOp::Folder)) return rc;
  return inner_.make_folder(path);
}
int FaultFileLayer::remove_folder(const std::string& path) {
  if (int rc = code_of(FileOp::Folder)) return rc;
  return inner_.remove_folder(path);
}
int FaultFileLayer::list_folder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (int rc = code_of(FileOp::Folder)) return rc;
  return inner_.list_folder(path, names);
}
int FaultFileLayer::link(const std::string& from, const std::string& to) {
  if (int rc = code_of(FileOp::Link)) return rc;
  return inner_.link(from, to);
}
int FaultFileLayer::clone(int from, int to) {
  if (int rc = code_of(FileOp::Link)) return rc;
  return inner_.clone(from, to);
}
int FaultFileLayer::map(int handle, std::int64_t bytes, std::shared_ptr<const Mapping>& out) {
  // Emptied first, so a failed call leaves no earlier mapping in the caller's hands.
  out.reset();
  if (int rc = code_of(FileOp::Map)) return rc;
  return inner_.map(handle, bytes, out);
}

}  // namespace os

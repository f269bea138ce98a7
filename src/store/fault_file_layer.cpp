/*
 * Sits in front of another file layer and counts calls per kind of operation, so that a planned
 * fault can take the place of a real result. Each override here asks check first: a nonzero code
 * goes straight back to the caller, and zero passes the call on to the inner layer.
 */
#include "store/fault_file_layer.h"

#include <algorithm>

namespace store {

void FaultFileLayer::fail(FileOp op, int nth, int code, bool persistent) {
  const int i = static_cast<int>(op);
  // Counted from the calls already made: after 3 writes, nth 2 gives at_call 5, so the 4th write
  // passes and the 5th fails. An operation holds one fault, and a new one replaces it.
  faults_[i] = Fault{calls_[i] + nth, code, persistent};
}

void FaultFileLayer::clear() { faults_.fill(std::nullopt); }

int FaultFileLayer::check(FileOp op) {
  const int i = static_cast<int>(op);
  const int call = ++calls_[i];
  const auto& f = faults_[i];
  if (!f) return 0;
  // Failing calls are counted too, so a fault that is not persistent matches once and then stays
  // in its slot without effect.
  if (call == f->at_call || (f->persistent && call > f->at_call)) {
    ++failures_;
    return f->code;
  }
  return 0;
}

int FaultFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  if (int rc = check(FileOp::Open)) return rc;
  return inner_.open(path, mode, handle);
}
int FaultFileLayer::read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) {
  got = 0;
  if (int rc = check(FileOp::Read)) return rc;
  return inner_.read_at(handle, offset, buf, n, got);
}
int FaultFileLayer::write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) {
  if (int rc = check(FileOp::Write)) {
    // The result of this write is dropped: the caller sees the injected code either way.
    if (partial_bytes_ > 0) inner_.write_at(handle, offset, buf, std::min(n, partial_bytes_));
    return rc;
  }
  return inner_.write_at(handle, offset, buf, n);
}
int FaultFileLayer::reserve(int handle, std::int64_t offset, std::int64_t n) {
  if (int rc = check(FileOp::Reserve)) return rc;
  return inner_.reserve(handle, offset, n);
}
int FaultFileLayer::size(int handle, std::int64_t& bytes) {
  if (int rc = check(FileOp::Size)) return rc;
  return inner_.size(handle, bytes);
}
int FaultFileLayer::sync(int handle) {
  if (int rc = check(FileOp::Sync)) return rc;
  return inner_.sync(handle);
}
int FaultFileLayer::close(int handle) {
  // An injected failure leaves the file open, so that the close can be tried again.
  if (int rc = check(FileOp::Close)) return rc;
  return inner_.close(handle);
}
int FaultFileLayer::lock(int handle) {
  if (int rc = check(FileOp::Lock)) return rc;
  return inner_.lock(handle);
}
int FaultFileLayer::rename(const std::string& from, const std::string& to) {
  if (int rc = check(FileOp::Rename)) return rc;
  return inner_.rename(from, to);
}
int FaultFileLayer::remove(const std::string& path) {
  if (int rc = check(FileOp::Remove)) return rc;
  return inner_.remove(path);
}
int FaultFileLayer::sync_dir(const std::string& dir) {
  // Shares its count with sync, so the nth Sync can fall on either call.
  if (int rc = check(FileOp::Sync)) return rc;
  return inner_.sync_dir(dir);
}

}  // namespace store

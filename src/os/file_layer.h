// The file layer: the few operating-system file calls the program makes, each
// answering 0 or an I/O result code. The POSIX layer is the real one; tests put a
// fault-injecting layer in front of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/io_result.h"
#include "os/mapping.h"

namespace os {

// Which file a path or an open handle stands for: the same (device, inode) is the
// same file under any name.
struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// Files are written in whole stretches of this size, each starting where the one before
// ended, wherever the writer can: the system can then keep their pages in huge pages,
// which a mapping of the file uses.
constexpr std::size_t kHugeStretch = std::size_t{2} << 20;

enum class OpenMode {
  ReadWrite,  // an existing file, for reading and writing
  Create,     // created anew (an existing file is truncated), for reading and writing
  ReadOnly,   // an existing file, for reading
  CreateNew,  // a file made here and now, for reading and writing: a name that exists
              // already, also as a link, is refused (a temporary file of a rewrite)
};

class FileLayer {
 public:
  virtual ~FileLayer() = default;

  // Opens close-on-exec. What is not a regular file (a folder, a device, a FIFO) is
  // refused with kBadFileName, without waiting for a writer or reading anything.
  virtual int open(const std::string& path, OpenMode mode, int& handle) = 0;
  // Reads up to n bytes at `offset`; `got` may be less than n at the end of the file.
  virtual int read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) = 0;
  virtual int write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) = 0;
  virtual int size(int handle, std::int64_t& bytes) = 0;
  // Sets aside the disk space of bytes [offset, offset + n) without changing the file's
  // size, so that writing them later cannot run out of space. 0 where the file system
  // cannot reserve (the writes then find out).
  virtual int reserve(int /*handle*/, std::int64_t /*offset*/, std::int64_t /*n*/) { return 0; }
  // Cuts the file back to `bytes` bytes.
  virtual int truncate(int handle, std::int64_t bytes) = 0;
  virtual int sync(int handle) = 0;
  // Starts writing bytes [offset, offset + n) of the file to the disk without waiting
  // for them, so that a sync later has less left to wait for. Only a hint: what it
  // could not start, the sync still writes, and the sync reports any failure.
  virtual void start_writeback(int /*handle*/, std::int64_t /*offset*/, std::int64_t /*n*/) {}
  // The file's cached pages will not be read again (it is about to be replaced): the
  // system may let them go now rather than when the file is removed. Only a hint.
  virtual void forget_pages(int /*handle*/) {}
  virtual int close(int handle) = 0;
  // Takes the exclusive lock of an open file without waiting: 0, or kAccessDenied while
  // another open file (another program, or another open of this one) holds it. The lock
  // goes with the handle's close. Where the file system has no locks, 0.
  virtual int lock(int handle) = 0;
  // The same, shared: refused only while another open file holds the exclusive lock.
  virtual int lock_shared(int handle) { return lock(handle); }
  virtual int identity(const std::string& path, FileId& id) = 0;
  // How many names the file at `path` has (hard links). 1 where the layer cannot tell.
  virtual int name_count(const std::string& /*path*/, std::uint64_t& names) {
    names = 1;
    return 0;
  }
  virtual int identity(int handle, FileId& id) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  // Makes a rename inside `dir` durable.
  virtual int sync_dir(const std::string& dir) = 0;
  // The names in folder `dir` (without "." and ".."), in no order.
  virtual int list_dir(const std::string& dir, std::vector<std::string>& names) = 0;
  virtual std::string current_dir() = 0;

  // Maps `bytes` bytes of an open file from its start for reading, on the file's own
  // pages where the file system maps files, so that what write_at writes shows there at
  // once: walks then look at their records in place instead of copying them out.
  // `bytes` may reach past the end of the file; those bytes may be looked at only once
  // the file has grown over them. 0 or the code of the failure.
  virtual int map(int handle, std::int64_t bytes, std::shared_ptr<const Mapping>& out) = 0;
  // After bytes were read from `map`: 0 when they were the file's (no page of the
  // mapping faulted) and the file still holds `expected` bytes or more; else the code,
  // kReadPastEnd for a file that shrank. Costs a size call: once a batch or a walk.
  virtual int check_read(int handle, const Mapping& map, std::int64_t expected) {
    if (map.faults() > 0) return kReadPastEnd;
    std::int64_t now = 0;
    if (int rc = size(handle, now)) return rc;
    return now < expected ? kReadPastEnd : 0;
  }
};

class PosixFileLayer : public FileLayer {
 public:
  int open(const std::string& path, OpenMode mode, int& handle) override;
  int read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) override;
  int write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) override;
  int size(int handle, std::int64_t& bytes) override;
  int reserve(int handle, std::int64_t offset, std::int64_t n) override;
  int truncate(int handle, std::int64_t bytes) override;
  int sync(int handle) override;
  void start_writeback(int handle, std::int64_t offset, std::int64_t n) override;
  void forget_pages(int handle) override;
  int close(int handle) override;
  int lock(int handle) override;
  int lock_shared(int handle) override;
  int identity(const std::string& path, FileId& id) override;
  int name_count(const std::string& path, std::uint64_t& names) override;
  int identity(int handle, FileId& id) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int sync_dir(const std::string& dir) override;
  int list_dir(const std::string& dir, std::vector<std::string>& names) override;
  std::string current_dir() override;
  // Where the file system does not map files, a copy of the file in memory of its own,
  // kept right by this layer's writes to the file: the same view for the data file.
  int map(int handle, std::int64_t bytes, std::shared_ptr<const Mapping>& out) override;

  // Without file mappings, as on a file system that has none: every map is a copy.
  explicit PosixFileLayer(bool map_files = true);
  ~PosixFileLayer() override;

 private:
  class Copies;
  bool map_files_;
  std::unique_ptr<Copies> copies_;
};

// The layer every command uses unless a test gives another.
FileLayer& posix_file_layer();

}  // namespace os

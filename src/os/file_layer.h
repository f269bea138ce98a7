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

// A regular file as the system describes it: which file, how long, and its times, by
// which a copy made of it (the search index) tells whether it is still the file it was.
struct FileStatus {
  FileId id;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  // The file system keeps a change time of its own, which no program can set back and
  // which every write moves, also one through a shared mapping once its page has been
  // written out. False on the FAT family (its change time is its modification time, which
  // anyone may set) and behind FUSE, whose times are whatever the process behind it says.
  bool change_time_kept = true;
  friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

// Files are written in whole stretches of this size, each starting where the one before
// ended, wherever the writer can: the system can then keep their pages in huge pages,
// which a mapping of the file uses.
constexpr std::size_t kHugeStretch = std::size_t{2} << 20;

// What a name in a folder stands for, the name itself looked at (a link is not followed).
enum class FileKind { Regular, Folder, Link, Other };
struct FileInfo {
  FileKind kind = FileKind::Other;
  std::int64_t bytes = 0;
  std::int64_t changed_ns = 0;  // last written, in nanoseconds since the epoch
  FileId id;
};

// FileLayer::reserve's answer where the file system cannot set space aside: no failure,
// but no promise either.
constexpr int kCannotReserve = -2;

enum class OpenMode {
  ReadWrite,  // an existing file, for reading and writing
  Create,     // created anew (an existing file is truncated), for reading and writing
  ReadOnly,   // an existing file, for reading
  CreateNew,  // a file made here and now, for reading and writing: a name that exists
              // already, also as a link, is refused (a temporary file of a rewrite)
  OwnFile,    // a file of the program's own (a lock file in its cache), for reading and
              // writing: made when missing, kept as it is when there, never through a link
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
  // The size of the file `path` names now, without keeping it open.
  virtual int size_of(const std::string& path, std::int64_t& bytes) {
    int h = -1;
    if (int rc = open(path, OpenMode::ReadOnly, h)) return rc;
    const int rc = size(h, bytes);
    close(h);
    return rc;
  }
  // Sets aside the disk space of bytes [offset, offset + n) without changing the file's
  // size, so that writing them later cannot run out of space: 0, the code of the
  // failure, or kCannotReserve where the file system sets no space aside (nothing is
  // reserved; the writes find out).
  virtual int reserve(int /*handle*/, std::int64_t /*offset*/, std::int64_t /*n*/) { return kCannotReserve; }
  // Cuts the file back to `bytes` bytes.
  virtual int truncate(int handle, std::int64_t bytes) = 0;
  // Gives the open file `handle` the mode of the file at `from`, and its owner and group
  // where this program may (the superuser may; an owner may give a group it is in): a
  // rewrite keeps what the file it replaces had. 0 where `from` does not exist.
  virtual int take_mode(int /*handle*/, const std::string& /*from*/) { return 0; }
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
  // The regular file at `path` (links followed) or open as `handle`; kBadFileName for
  // anything else.
  virtual int status(const std::string& path, FileStatus& out) = 0;
  virtual int status(int handle, FileStatus& out) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  // Makes a rename inside `dir` durable.
  virtual int sync_dir(const std::string& dir) = 0;
  virtual std::string current_dir() = 0;

  // Folders and the names in them, for what the program keeps beside the working folder
  // (backups). A new folder is for this user alone; kNameTaken where the name exists.
  virtual int make_folder(const std::string& path) = 0;
  // Removes an empty folder.
  virtual int remove_folder(const std::string& path) = 0;
  // The names in a folder, without "." and "..", in no order.
  virtual int list_folder(const std::string& path, std::vector<std::string>& names) = 0;
  // What `path` names, a link not followed; kFileNotFound where nothing does.
  virtual int look(const std::string& path, FileInfo& info) = 0;
  // A second name `to` for the file `from` names (a link in `from` followed): both then
  // share the file. kCannotShare where the file system cannot (another one, no links).
  virtual int link(const std::string& /*from*/, const std::string& /*to*/) { return kCannotShare; }
  // The full name of `path` with every link and "." or ".." resolved, into `real`.
  virtual int real_path(const std::string& path, std::string& real) {
    real = path;
    return 0;
  }
  // The open, empty file `to` takes the bytes of the open file `from` sharing its blocks,
  // where the file system can (a clone); kCannotShare where it cannot.
  virtual int clone(int /*from*/, int /*to*/) { return kCannotShare; }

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
  int size_of(const std::string& path, std::int64_t& bytes) override;
  int reserve(int handle, std::int64_t offset, std::int64_t n) override;
  int truncate(int handle, std::int64_t bytes) override;
  int take_mode(int handle, const std::string& from) override;
  int sync(int handle) override;
  void start_writeback(int handle, std::int64_t offset, std::int64_t n) override;
  void forget_pages(int handle) override;
  int close(int handle) override;
  int lock(int handle) override;
  int lock_shared(int handle) override;
  int identity(const std::string& path, FileId& id) override;
  int name_count(const std::string& path, std::uint64_t& names) override;
  int identity(int handle, FileId& id) override;
  int status(const std::string& path, FileStatus& out) override;
  int status(int handle, FileStatus& out) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int sync_dir(const std::string& dir) override;
  std::string current_dir() override;
  int make_folder(const std::string& path) override;
  int remove_folder(const std::string& path) override;
  int list_folder(const std::string& path, std::vector<std::string>& names) override;
  int look(const std::string& path, FileInfo& info) override;
  int link(const std::string& from, const std::string& to) override;
  int real_path(const std::string& path, std::string& real) override;
  int clone(int from, int to) override;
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

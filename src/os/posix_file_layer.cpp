/*
 * The file layer on Linux system calls: operations answer 0 or a result code made from errno, and
 * hand their results back through reference parameters. Reads and writes carry their own offset,
 * so the descriptor's file position plays no part. Where a file cannot be mapped, map() hands out
 * a copy in memory instead, and write_at() brings the living copies of that file up to date.
 * Copies are found by the file's device and inode, so a write through another handle of this layer
 * reaches them too, while a write made past the layer does not.
 */
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <dirent.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "os/file_layer.h"
#include "os/io_result.h"

namespace os {
namespace {
// Reads errno, so it has to come before any further call that may change it; open() takes the code
// before it closes the descriptor for this reason.
int last_error() { return io_code_from_errno(errno); }
}  // namespace

// The copies of files that the system would not map, each kept right by the writes to
// its file through this layer.
class PosixFileLayer::Copies {
 public:
  // Owns its memory area and unmaps it when the last holder lets go. Holders see the bytes
  // read-only through Mapping; put() is the way they change.
  class Copy final : public Mapping {
   public:
    Copy(std::uint8_t* at, std::int64_t bytes) : Mapping(at, bytes), at_(at) {}
    ~Copy() override { ::munmap(at_, static_cast<std::size_t>(bytes())); }
    // Clips the write to the view: with 4096 bytes, a write of 200 at offset 4000 copies 96, and
    // one that starts at 4096 or later copies nothing.
    void put(std::int64_t offset, const void* buf, std::size_t n) {
      if (offset >= bytes()) return;
      const auto room = static_cast<std::size_t>(bytes() - offset);
      std::memcpy(at_ + offset, buf, std::min(n, room));
    }

   private:
    std::uint8_t* at_;
  };

  void keep(FileId file, const std::shared_ptr<Copy>& copy) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Copies that nobody holds any more leave the list here, so it does not grow with each new
    // mapping of a growing file.
    std::erase_if(kept_, [](const Kept& k) { return k.copy.expired(); });
    kept_.push_back(Kept{file, copy});
    // Set once and not cleared again. Until then write_at() is spared the lock and the system call
    // for the file's identity.
    any_.store(true, std::memory_order_release);
  }
  bool any() const { return any_.load(std::memory_order_acquire); }
  void written(FileId file, std::int64_t offset, const void* buf, std::size_t n) {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const Kept& k : kept_) {
      if (k.file != file) continue;
      // The shared pointer taken here keeps the area mapped while the bytes are copied, even if
      // its last other holder lets go meanwhile.
      if (std::shared_ptr<Copy> copy = k.copy.lock()) copy->put(offset, buf, n);
    }
  }

 private:
  // The weak pointer leaves the lifetime to the holders of the mapping: being listed here does not
  // keep a copy alive.
  struct Kept {
    FileId file;
    std::weak_ptr<Copy> copy;
  };
  std::mutex mutex_;
  std::vector<Kept> kept_;
  std::atomic<bool> any_{false};
};

// Opens regular files only; `handle` is set on success alone, and the caller then owns it.
int PosixFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  if (path.empty()) return kFileNotFound;
  // Non-blocking, so that a FIFO or a device under the name does not hold the open.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
    // O_EXCL makes a name already taken a failure, and O_NOFOLLOW refuses a symbolic link as the
    // last part of the path. OwnFile also refuses a link, but opens an existing file with its
    // contents kept.
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    case OpenMode::OwnFile: flags |= O_RDWR | O_CREAT | O_NOFOLLOW; break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  struct stat st {};
  // Asked of the descriptor rather than the path, so the file checked is the one opened, even if
  // the name changes hands in between.
  if (fstat(fd, &st) != 0) {
    const int rc = last_error();
    ::close(fd);
    return rc;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return kBadFileName;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle = fd;
  return 0;
}

// Reads until `n` bytes are there or the file ends. The end is no failure: 50 bytes asked at
// offset 80 of a 100-byte file give 0 with `got` at 20, so callers have to look at `got`.
int PosixFileLayer::read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buf);
  while (got < n) {
    const ssize_t r = ::pread(handle, p + got, n - got, offset + static_cast<std::int64_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int PosixFileLayer::write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) {
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  int rc = 0;
  // pwrite may take fewer bytes than it was given, so the rest is offered again from where it
  // stopped. After a failure the bytes before it are in the file, and `done` counts them.
  while (done < n) {
    const ssize_t w = ::pwrite(handle, p + done, n - done, offset + static_cast<std::int64_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      rc = last_error();
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  // What reached the file reaches the copies of it too.
  FileId file;
  if (done > 0 && copies_->any() && identity(handle, file) == 0) copies_->written(file, offset, buf, done);
  return rc;
}

int PosixFileLayer::size(int handle, std::int64_t& bytes) {
  struct stat st {};
  if (fstat(handle, &st) != 0) return last_error();
  bytes = st.st_size;
  return 0;
}

int PosixFileLayer::size_of(const std::string& path, std::int64_t& bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  bytes = st.st_size;
  return 0;
}

// Claims disk space ahead of the writes without changing the file's size (KEEP_SIZE), so a full
// disk shows here. kCannotReserve says that the file system has no such call, which the caller can
// tell from a lack of room.
int PosixFileLayer::reserve(int handle, std::int64_t offset, std::int64_t n) {
  if (n <= 0) return 0;
  while (::fallocate(handle, FALLOC_FL_KEEP_SIZE, offset, n) != 0) {
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return kCannotReserve;
    return last_error();
  }
  return 0;
}

// Gives a new file the owner, group and permission bits of `from`; where that cannot be looked up,
// the file keeps its own and the answer is 0.
int PosixFileLayer::take_mode(int handle, const std::string& from) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return 0;
  // Giving a file to another owner takes privilege, so without it the group alone is tried. The
  // mode is set afterwards, because a change of owner can clear the set-user-ID and set-group-ID
  // bits.
  if (::fchown(handle, st.st_uid, st.st_gid) != 0) (void)::fchown(handle, static_cast<uid_t>(-1), st.st_gid);
  return ::fchmod(handle, st.st_mode & 07777) == 0 ? 0 : io_code_from_errno(errno);
}

int PosixFileLayer::truncate(int handle, std::int64_t bytes) {
  while (::ftruncate(handle, bytes) != 0) {
    if (errno == EINTR) continue;
    return last_error();
  }
  return 0;
}

int PosixFileLayer::sync(int handle) { return ::fsync(handle) == 0 ? 0 : last_error(); }

// Starts the writing of the range's changed pages without waiting for it. It only spreads the
// work: sync() is still what makes the data durable.
void PosixFileLayer::start_writeback(int handle, std::int64_t offset, std::int64_t n) {
#ifdef SYNC_FILE_RANGE_WRITE
  (void)::sync_file_range(handle, offset, n, SYNC_FILE_RANGE_WRITE);
#else
  (void)handle, (void)offset, (void)n;
#endif
}

// A length of 0 means up to the file's end. This is a hint, and pages not yet written to disk stay
// in memory.
void PosixFileLayer::forget_pages(int handle) { (void)::posix_fadvise(handle, 0, 0, POSIX_FADV_DONTNEED); }

// Not repeated on EINTR: Linux has freed the descriptor by then, and a second close could hit one
// that another thread has just been given.
int PosixFileLayer::close(int handle) { return ::close(handle) == 0 ? 0 : last_error(); }

// Never waits: a lock held elsewhere answers kAccessDenied at once. flock ties the lock to the
// opening, so two opens of one file conflict even within one program, and closing the handle lets
// the lock go.
int PosixFileLayer::lock(int handle) {
  while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return kAccessDenied;
    // A file system without locks (some network mounts) leaves the file unguarded
    // rather than unusable.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return last_error();
  }
  return 0;
}

// Any number of shared holders fit together, but none beside an exclusive one. On a handle that
// already holds the exclusive lock this changes it to shared, and that change is not one atomic
// step.
int PosixFileLayer::lock_shared(int handle) {
  while (::flock(handle, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return kAccessDenied;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return last_error();
  }
  return 0;
}

namespace {
FileId id_of(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
}  // namespace

// stat follows links, so a symbolic link and its target have the same identity.
int PosixFileLayer::identity(const std::string& path, FileId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  id = id_of(st);
  return 0;
}

// Counts hard links: above 1, the same bytes can be reached under another name as well.
int PosixFileLayer::name_count(const std::string& path, std::uint64_t& names) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  names = static_cast<std::uint64_t>(st.st_nlink);
  return 0;
}

int PosixFileLayer::identity(int handle, FileId& id) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return last_error();
  id = id_of(st);
  return 0;
}

namespace {

constexpr std::int64_t ns_of(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// File systems whose change time is not the system's own: the FAT family keeps none (it
// answers the modification time), FUSE answers what its process says.
bool keeps_change_time(const struct statfs& fs) {
  constexpr long kExfat = 0x2011BAB0;
  switch (static_cast<long>(fs.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case kExfat:
    case FUSE_SUPER_MAGIC: return false;
    default: return true;
  }
}

int status_of(const struct stat& st, const struct statfs* fs, FileStatus& out) {
  if (!S_ISREG(st.st_mode)) return kBadFileName;
  out.id = id_of(st);
  out.size = st.st_size;
  out.mtime_ns = ns_of(st.st_mtim);
  out.ctime_ns = ns_of(st.st_ctim);
  // A file system that cannot be told is not trusted to keep one.
  out.change_time_kept = fs && keeps_change_time(*fs);
  return 0;
}

}  // namespace

int PosixFileLayer::status(const std::string& path, FileStatus& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  struct statfs fs {};
  // A failure here does not fail the status; it only leaves the change time marked as not kept.
  const bool told = ::statfs(path.c_str(), &fs) == 0;
  return status_of(st, told ? &fs : nullptr, out);
}

int PosixFileLayer::status(int handle, FileStatus& out) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return last_error();
  struct statfs fs {};
  const bool told = ::fstatfs(handle, &fs) == 0;
  return status_of(st, told ? &fs : nullptr, out);
}

int PosixFileLayer::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : last_error();
}

int PosixFileLayer::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : last_error(); }

// A new name or a rename outlasts a power cut only once its folder is synced too; syncing the file
// alone does not cover it. An empty name means the working folder.
int PosixFileLayer::sync_dir(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  const int rc = ::fsync(fd) == 0 ? 0 : last_error();
  ::close(fd);
  return rc;
}

std::string PosixFileLayer::current_dir() {
  char buf[4096];
  // A path too long for the buffer also ends here, and "." still names the folder as long as the
  // program stays in it.
  if (!::getcwd(buf, sizeof buf)) return ".";
  return buf;
}

int PosixFileLayer::make_folder(const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 ? 0 : last_error();
}

int PosixFileLayer::remove_folder(const std::string& path) { return ::rmdir(path.c_str()) == 0 ? 0 : last_error(); }

int PosixFileLayer::list_folder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return last_error();
  // readdir answers null both at the end and on a failure, and errno alone tells them apart. It is
  // therefore cleared before the loop and read before closedir can change it.
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int rc = last_error();
  ::closedir(dir);
  return rc;
}

// lstat does not follow links: a symbolic link is told as a Link, with its own size and time,
// where status() would describe its target.
int PosixFileLayer::look(const std::string& path, FileInfo& info) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return last_error();
  info.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
              : S_ISDIR(st.st_mode) ? FileKind::Folder
              : S_ISLNK(st.st_mode) ? FileKind::Link
                                    : FileKind::Other;
  info.bytes = st.st_size;
  info.changed_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  info.id = id_of(st);
  return 0;
}

int PosixFileLayer::link(const std::string& from, const std::string& to) {
  // With AT_SYMLINK_FOLLOW the new name goes to the file at the end of a symbolic link, not to the
  // link itself.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  // A file system without links, or one that refuses them to files of another user.
  if (errno == EPERM || errno == ENOSYS) return kCannotShare;
  return last_error();
}

int PosixFileLayer::real_path(const std::string& path, std::string& real) {
  // Given no buffer, realpath allocates the answer itself, so it has to be freed here.
  char* got = ::realpath(path.c_str(), nullptr);
  if (!got) return last_error();
  real = got;
  std::free(got);
  return 0;
}

// Makes `to` share the blocks of `from` until one of them is written to. The errno values listed
// below mean that it cannot be done for these files, so the caller can copy the bytes; others,
// such as a full disk, are passed on as failures.
int PosixFileLayer::clone(int from, int to) {
  if (::ioctl(to, FICLONE, from) == 0) return 0;
  if (errno == EXDEV || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOTTY || errno == ENOSYS ||
      errno == EPERM) {
    return kCannotShare;
  }
  return last_error();
}

PosixFileLayer::PosixFileLayer(bool map_files) : map_files_(map_files), copies_(std::make_unique<Copies>()) {}
PosixFileLayer::~PosixFileLayer() = default;

int PosixFileLayer::map(int handle, std::int64_t bytes, std::shared_ptr<const Mapping>& out) {
  if (map_files_) {
    const int rc = map_file_pages(handle, bytes, out);
    // Only kNoMapping leads on to the copy. Success and other failures, such as a lack of memory,
    // are final.
    if (rc != kNoMapping) return rc;
  }
  out.reset();
  FileId file;
  std::int64_t size_now = 0;
  if (int rc = identity(handle, file)) return rc;
  if (int rc = size(handle, size_now)) return rc;
  // The area covers all of `bytes`, which may be far more than the file holds now. Anonymous
  // memory starts as zeros and costs pages only where it is touched, so room to grow is cheap.
  void* area = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (area == MAP_FAILED) return last_error();
  // From here the copy owns the area, so the return on a failed read below unmaps it.
  auto copy = std::make_shared<Copies::Copy>(static_cast<std::uint8_t*>(area), bytes);
  std::size_t got = 0;
  // Reads no further than the file reaches now: for a view of 1 MiB on a 10,000-byte file, 10,000
  // bytes are read and the rest stays zero until write_at() fills it.
  if (int rc = read_at(handle, 0, area, static_cast<std::size_t>(std::min(bytes, size_now)), got)) return rc;
  copies_->keep(file, copy);
  out = std::move(copy);
  return 0;
}

FileLayer& posix_file_layer() {
  // Made at the first call, which the language guards against several threads at once, and shared
  // by all callers, so that writes and copies meet in one list.
  static PosixFileLayer layer;
  return layer;
}

}  // namespace os

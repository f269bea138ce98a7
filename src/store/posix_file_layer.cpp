/*
 * Carries out the file layer's operations with POSIX and Linux calls on plain descriptors. An int
 * result is 0 for success or an error code, and results such as a handle or a size come back
 * through reference parameters. Reads and writes name their own offset, so no file position is
 * shared between callers. For a replacement to outlast a power cut, the new file is written,
 * passed to sync, renamed, and its folder passed to sync_dir, in that order.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "store/file_layer.h"
#include "store/io_result.h"

namespace store {
namespace {
// Must run straight after the failed call: another system call in between may overwrite errno.
int last_error() { return io_code_from_errno(errno); }
}  // namespace

// `handle` is set only on success; on a failure the caller's value stays as it was.
int PosixFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  if (path.empty()) return kFileNotFound;
  // Close-on-exec keeps a started program from inheriting the descriptor, and with it a lock taken
  // through lock().
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return last_error();
  struct stat st {};
  // A read-only open of a directory succeeds on POSIX, so directories are turned away here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kBadFileName;
  }
  handle = fd;
  return 0;
}

// Reaching the end of the file is no error: with 340 bytes asked for and 100 left, the second
// pread gives 0 and the result is 0 with got = 100. Callers must look at `got`.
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

// A short write is carried on from where it stopped. After a failure the bytes already written
// stay in the file, so the caller must cut or rewrite them.
int PosixFileLayer::write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) {
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::pwrite(handle, p + done, n - done, offset + static_cast<std::int64_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

int PosixFileLayer::size(int handle, std::int64_t& bytes) {
  struct stat st {};
  if (fstat(handle, &st) != 0) return last_error();
  bytes = st.st_size;
  return 0;
}

// Sets disk space aside without changing the file's size. A file system that cannot do so counts
// as success, since later writes simply allocate as they go.
int PosixFileLayer::reserve(int handle, std::int64_t offset, std::int64_t n) {
  if (n <= 0) return 0;
  while (::fallocate(handle, FALLOC_FL_KEEP_SIZE, offset, n) != 0) {
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return last_error();
  }
  return 0;
}

int PosixFileLayer::truncate(int handle, std::int64_t bytes) {
  while (::ftruncate(handle, bytes) != 0) {
    if (errno == EINTR) continue;
    return last_error();
  }
  return 0;
}

int PosixFileLayer::sync(int handle) { return ::fsync(handle) == 0 ? 0 : last_error(); }

// Only starts the writing and ignores failures; it promises nothing about what is on the disk,
// which takes sync.
void PosixFileLayer::start_writeback(int handle, std::int64_t offset, std::int64_t n) {
#ifdef SYNC_FILE_RANGE_WRITE
  (void)::sync_file_range(handle, offset, n, SYNC_FILE_RANGE_WRITE);
#else
  (void)handle, (void)offset, (void)n;
#endif
}

// Offset 0 with length 0 means the whole file. Pages not yet written back are not dropped, so this
// works best after a sync.
void PosixFileLayer::forget_pages(int handle) { (void)::posix_fadvise(handle, 0, 0, POSIX_FADV_DONTNEED); }

int PosixFileLayer::close(int handle) { return ::close(handle) == 0 ? 0 : last_error(); }

// Does not wait: a lock held elsewhere gives kAccessDenied at once. The lock belongs to this
// opening of the file, so a second open in the same program is refused too.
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

namespace {
FileId id_of(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
}  // namespace

// stat follows links, so a link and its target give the same id.
int PosixFileLayer::identity(const std::string& path, FileId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  id = id_of(st);
  return 0;
}

int PosixFileLayer::identity(int handle, FileId& id) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return last_error();
  id = id_of(st);
  return 0;
}

int PosixFileLayer::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : last_error();
}

// Takes away the name only; a file still open or mapped lives on until its last user lets go.
int PosixFileLayer::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : last_error(); }

int PosixFileLayer::sync_dir(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  // The code is taken before the close, which could change errno.
  const int rc = ::fsync(fd) == 0 ? 0 : last_error();
  ::close(fd);
  return rc;
}

std::string PosixFileLayer::current_dir() {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return ".";
  return buf;
}

const std::uint8_t* PosixFileLayer::map(int handle, std::int64_t bytes) {
  if (bytes <= 0) return nullptr;
  const auto size = static_cast<std::size_t>(bytes);
  // At a huge-page boundary, in huge pages where the system keeps the file in them (the
  // program writes its files in whole aligned stretches, and a file read in through this
  // mapping is read in huge pages): a walk of a large file then meets a few hundred page
  // faults instead of tens of thousands, and no page-table walk at most steps.
  constexpr std::size_t kHuge = kHugeStretch;
  // Reserves addresses only, with kHuge to spare, so that an aligned start fits wherever the room
  // lands.
  void* room = ::mmap(nullptr, size + kHuge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(room);
  // Rounds up: a start at 2.5 times kHuge becomes 3 times kHuge, and one already on a boundary
  // stays.
  const std::uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
  // MAP_FIXED replaces part of the reservation, so the address must lie within `room`.
  void* at = ::mmap(reinterpret_cast<void*>(aligned), size, PROT_READ, MAP_SHARED | MAP_FIXED, handle, 0);
  if (at == MAP_FAILED) {
    ::munmap(room, size + kHuge);
    return nullptr;
  }
  if (aligned > start) ::munmap(room, aligned - start);
  if (const std::uintptr_t tail = start + kHuge - aligned) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
  ::madvise(at, size, MADV_HUGEPAGE);
#endif
  return static_cast<const std::uint8_t*>(at);
}

// `bytes` must be the size given to map; null, which map returns for an empty file, is accepted.
void PosixFileLayer::unmap(const std::uint8_t* at, std::int64_t bytes) {
  if (at) ::munmap(const_cast<std::uint8_t*>(at), static_cast<std::size_t>(bytes));
}

FileLayer& posix_file_layer() {
  static PosixFileLayer layer;
  return layer;
}

}  // namespace store

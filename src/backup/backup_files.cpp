#include "backup/backup_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "os/user_folders.h"

namespace backup {
namespace {

[[noreturn]] void fail(const std::string& path) { throw Failure{errno, path}; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes, reporting what the close found.
  void close(const std::string& path) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(path);
  }

 private:
  int fd_;
};

int open_new(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fail(path);
  return fd;
}

void write_all(int fd, const char* at, std::size_t n, const std::string& path) {
  while (n > 0) {
    const ssize_t done = ::write(fd, at, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      fail(path);
    }
    at += done;
    n -= static_cast<std::size_t>(done);
  }
}

// The bytes of `in` into `out` by the kernel where it can, through a buffer otherwise.
void copy_bytes(int in, int out, const std::string& path) {
  bool kernel = true;
  for (;;) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
      if (n == 0) return;
      if (n > 0) continue;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) fail(path);
      kernel = false;  // nothing was copied by the failed call: go on from where it stopped
    }
    static constexpr std::size_t kBuffer = std::size_t{1} << 20;
    const std::unique_ptr<char[]> buf(new char[kBuffer]);
    for (;;) {
      const ssize_t got = ::read(in, buf.get(), kBuffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        fail(path);
      }
      if (got == 0) return;
      write_all(out, buf.get(), static_cast<std::size_t>(got), path);
    }
  }
}

}  // namespace

void make_folders(const std::string& path) {
  if (const int e = os::make_folders(path)) {
    errno = e;
    fail(path);
  }
}

void copy_file(const std::string& from, const std::string& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail(from);
  Fd out(open_new(to));
  if (::ioctl(out.get(), FICLONE, in.get()) != 0) copy_bytes(in.get(), out.get(), to);
  if (::fsync(out.get()) != 0) fail(to);
  out.close(to);
}

void link_or_copy(const std::string& from, const std::string& to) {
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) fail(to);
    copy_file(from, to);
    return;
  }
  // The file being replaced may still have pages only in memory.
  Fd fd(::open(to.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) fail(to);
}

void write_new_file(const std::string& path, const std::string& bytes) {
  Fd out(open_new(path));
  write_all(out.get(), bytes.data(), bytes.size(), path);
  if (::fsync(out.get()) != 0) fail(path);
  out.close(path);
}

std::string read_small_file(const std::string& path) {
  Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail(path);
  std::string bytes;
  char buf[4096];
  for (;;) {
    const ssize_t got = ::read(in.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(path);
    }
    if (got == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(got));
  }
}

void sync_folder(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) fail(path);
}

std::vector<std::string> folder_names(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) fail(path);
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (errno != 0) fail(path);
  return names;
}

void remove_tree(const std::string& path) noexcept {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    try {
      for (const std::string& name : folder_names(path)) remove_tree(path + "/" + name);
    } catch (...) {
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace backup

#include "os/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "os/io_result.h"

namespace os {
namespace {

// How long a held folder is waited for, and after how long the front end is told.
std::chrono::milliseconds wait_bound(1000);
std::function<void(Hold)> waiting_long;
constexpr auto kLongWait = std::chrono::milliseconds(1000);
constexpr auto kPoll = std::chrono::milliseconds(10);

struct Held {
  dev_t dev;
  ino_t ino;
  int fd;  // -1 where the folder's file system has no locks
  int shared;
  int exclusive;
  int count() const { return shared + exclusive; }
};

std::mutex holds_mutex;
std::vector<Held> holds;  // a slot whose count is 0 is free

// 0 when the lock is taken (or cannot be had on this file system), else the code.
int take_lock(int fd, Hold how) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + wait_bound;
  bool told = false;
  for (;;) {
    if (::flock(fd, (how == Hold::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    // A file system without locks (some network mounts) leaves the folder unguarded
    // rather than unusable.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    if (errno != EWOULDBLOCK) return io_code_from_errno(errno);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return kAccessDenied;
    if (!told && now - start >= kLongWait && waiting_long) {
      told = true;
      waiting_long(how);
    }
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace

void set_hold_wait(std::chrono::milliseconds bound, std::function<void(Hold)> on_long_wait) {
  std::lock_guard<std::mutex> guard(holds_mutex);
  wait_bound = bound;
  waiting_long = std::move(on_long_wait);
}

FolderHold::FolderHold(const std::string& folder, Hold how) : how_(how) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    // A folder that may be searched but not listed cannot be locked; it is written
    // unguarded, as before. One that is not there has nothing to guard: what is
    // written there fails on its own.
    if (err == EACCES || err == ENOENT) return;
    throw IoError(io_code_from_errno(err));
  }
  std::lock_guard<std::mutex> guard(holds_mutex);
  for (std::size_t i = 0; i < holds.size(); ++i) {
    Held& h = holds[i];
    if (h.count() > 0 && h.dev == st.st_dev && h.ino == st.st_ino) {
      ::close(fd);
      if (how == Hold::Exclusive && h.exclusive == 0) {
        // From shared to exclusive. The system lets the shared lock go first: where the
        // exclusive one cannot be had, the shared one is taken again.
        if (const int rc = take_lock(h.fd, Hold::Exclusive)) {
          take_lock(h.fd, Hold::Shared);
          throw IoError(rc);
        }
      }
      ++(how == Hold::Exclusive ? h.exclusive : h.shared);
      slot_ = static_cast<int>(i);
      return;
    }
  }
  if (const int rc = take_lock(fd, how)) {
    ::close(fd);
    throw IoError(rc);
  }
  // Kept under a high number: a program that dies has its descriptors closed in their
  // order, so the folder goes free after the data file, and whoever takes the folder
  // then finds the data file free too.
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 256);
  if (high >= 0) {
    ::close(fd);
    fd = high;
  }
  std::size_t i = 0;
  while (i < holds.size() && holds[i].count() > 0) ++i;
  if (i == holds.size()) holds.push_back({});
  holds[i] = Held{st.st_dev, st.st_ino, fd, how == Hold::Shared ? 1 : 0, how == Hold::Exclusive ? 1 : 0};
  slot_ = static_cast<int>(i);
}

FolderHold& FolderHold::operator=(FolderHold&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = other.slot_;
    how_ = other.how_;
    other.slot_ = -1;
  }
  return *this;
}

void FolderHold::release() {
  if (slot_ < 0) return;
  std::lock_guard<std::mutex> guard(holds_mutex);
  Held& h = holds[static_cast<std::size_t>(slot_)];
  --(how_ == Hold::Exclusive ? h.exclusive : h.shared);
  if (h.count() == 0) {
    ::close(h.fd);  // the close lets the lock go
  } else if (how_ == Hold::Exclusive && h.exclusive == 0) {
    (void)::flock(h.fd, LOCK_SH | LOCK_NB);  // back to the readers' hold
  }
  slot_ = -1;
}

}  // namespace os

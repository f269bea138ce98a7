#include "cardindex/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

namespace cardindex {

std::optional<FileStamp> stamp_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileStamp s;
  s.dev = static_cast<std::uint64_t>(st.st_dev);
  s.ino = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::int64_t>(st.st_size);
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

std::int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t granularity_ns(const FileStamp& stamp) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  if (stamp.mtime_ns % kSecond == 0 && stamp.ctime_ns % kSecond == 0) return 2 * kSecond;
  return 50'000'000;  // 50 ms: several ticks of a 100 Hz coarse clock
}

bool still_holds(const FileStamp& at_making, std::int64_t made_ns, const FileStamp& now) {
  if (!(at_making == now)) return false;
  const std::int64_t g = granularity_ns(now);
  return now.mtime_ns + g <= made_ns && now.ctime_ns + g <= made_ns;
}

}  // namespace cardindex

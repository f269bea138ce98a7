/*
 * Takes a file's stamp through the file layer and judges, from its times and the system clocks,
 * whether a later change could go unseen. An edit notes the coarse clock before writing, stamps
 * the file afterwards and passes both to the wait, which answers a reading later than both file
 * times. An index is judged without waiting: its stamp must match and its times lie a margin
 * before the making.
 */
#include "cardindex/file_stamp.h"

#include <time.h>

#include <algorithm>

namespace cardindex {
namespace {

FileStamp stamp_from(const os::FileStatus& st) {
  return FileStamp{st.id.dev, st.id.ino, st.size, st.mtime_ns, st.ctime_ns, st.change_time_kept};
}

}  // namespace

std::optional<FileStamp> stamp_of(os::FileLayer& fs, const std::string& path) {
  os::FileStatus st;
  if (fs.status(path, st) != 0) return std::nullopt;
  return stamp_from(st);
}

std::optional<FileStamp> stamp_of(os::FileLayer& fs, int handle) {
  os::FileStatus st;
  if (fs.status(handle, st) != 0) return std::nullopt;
  return stamp_from(st);
}

std::int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t coarse_now_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::optional<std::int64_t> wait_past(const FileStamp& written, std::int64_t started_ns) {
  timespec res{};
  clock_getres(CLOCK_REALTIME_COARSE, &res);
  const std::int64_t tick = static_cast<std::int64_t>(res.tv_sec) * 1'000'000'000 + res.tv_nsec;
  const std::int64_t latest = std::max(written.mtime_ns, written.ctime_ns);
  // The start has one tick of slack: with a 4 ms tick and a start at 100 ms, a change time of 96
  // ms passes and 95 ms does not.
  if (granularity_ns(written) >= 1'000'000'000 || latest > now_ns() || written.ctime_ns + tick < started_ns ||
      tick <= 0 || tick > 20'000'000)
    return std::nullopt;
  for (;;) {
    const std::int64_t c = coarse_now_ns();
    if (c > latest) return c;
    const timespec pause{0, 200'000};
    nanosleep(&pause, nullptr);
  }
}

std::int64_t granularity_ns(const FileStamp& stamp) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  if (stamp.mtime_ns % kSecond == 0 && stamp.ctime_ns % kSecond == 0) return 2 * kSecond;
  return 50'000'000;  // 50 ms: several ticks of a 100 Hz coarse clock
}

bool still_holds(const FileStamp& at_making, std::int64_t made_ns, const FileStamp& now) {
  if (!(at_making == now) || !now.change_time_kept) return false;
  // With whole-second times the margin is 2 s: a file stamped 9 s fails for a making at 10.5 s.
  const std::int64_t g = granularity_ns(now);
  return now.mtime_ns + g <= made_ns && now.ctime_ns + g <= made_ns;
}

}  // namespace cardindex

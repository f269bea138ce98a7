// What the index remembers of the data file it was made from, and the rule by which it
// still belongs to the file: same file, same size, same modification and change times,
// and neither time so close to the index's making that a write in the same tick of the
// file system's clock could have gone unseen. A file system whose change time is not
// its own (the FAT family, FUSE) can hide a change behind a time set back: there no
// index is believed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "os/file_layer.h"

namespace cardindex {

struct FileStamp {
  std::uint64_t dev = 0, ino = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  bool change_time_kept = true;  // see os::FileStatus
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The regular file at `path`, or open as `handle`, as it is now; nothing when it cannot
// be looked at.
std::optional<FileStamp> stamp_of(os::FileLayer& fs, const std::string& path);
std::optional<FileStamp> stamp_of(os::FileLayer& fs, int handle);
// The clock the file system stamps files by, now.
std::int64_t now_ns();

// The coarse clock by which the kernel stamps a change of a file, now.
std::int64_t coarse_now_ns();
// After this program's own writes to the file stamped `written` (begun at coarse clock
// reading `started_ns`): waits until the coarse clock has passed both its times, so that
// any change after that is stamped later, and answers that reading. Nothing when the
// file's times are not of this clock (later than now, or before the writes began) or
// are whole seconds.
std::optional<std::int64_t> wait_past(const FileStamp& written, std::int64_t started_ns);

// How far apart two stamps of this file system's clock must be to tell their order:
// seconds where the file's times carry none (such file systems keep whole or even
// seconds), else a few ticks of the system's coarse clock.
std::int64_t granularity_ns(const FileStamp& stamp);

// An index made at `made_ns` of a file stamped `at_making` holds for the file stamped
// `now` when the stamps match, the file system keeps its own change time, and the file's
// times lie a granularity before the making.
bool still_holds(const FileStamp& at_making, std::int64_t made_ns, const FileStamp& now);

}  // namespace cardindex

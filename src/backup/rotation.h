// Which backups are kept: the last 20, the newest of each of the last 7 days, and the
// newest of each week (from Monday) of the last 31 days. The rest are removed.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "backup/backup_set.h"

namespace backup {

inline constexpr int kKeptLast = 20;
inline constexpr int kKeptDays = 7;
inline constexpr int kKeptWeekDays = 31;

// For backups made at `newest_first` (seconds since the epoch, newest first), whether
// rotation at `now` keeps each. Days are those of the local calendar. A day's newest
// backup stays its newest once the day is over, so what is kept for a day or a week is
// kept until its time is up.
std::vector<bool> kept_by_rotation(const std::vector<std::int64_t>& newest_first, std::int64_t now);

// Removes from `backup_folder` the backups rotation does not keep at `now`, and what a
// backup that was never finished left behind over an hour ago. Never throws.
void rotate(const std::string& backup_folder, std::int64_t now) noexcept;

}  // namespace backup

// Which backups are kept. By the calendar: the last 20, and of the full backups the last
// 20, the newest of each of the last 7 days, and the newest of each week (from Monday) of
// the last 31 days. By space: all of
// them together take at most the budget, the oldest going first, but the newest
// kKeptAlways stay whatever they take. "Newest" is by sequence: a clock set wrong makes
// a backup's day wrong, never its place. A backup of changes whose undoing needs a newer
// backup that is gone (or a number never finished) cannot be restored, and goes too.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_set.h"

namespace backup {

inline constexpr int kKeptLast = 20;
inline constexpr int kKeptDays = 7;
inline constexpr int kKeptWeekDays = 31;
inline constexpr int kKeptAlways = 3;

// The space budget of a folder's backups, for a data file of `data_bytes`: the value of
// MOGURA_BACKUP_BUDGET where set (bytes, or with K, M or G after the number), else three
// times the data file but at least 64 MB, and at most 4 GB.
std::int64_t backup_budget(std::int64_t data_bytes);
// The budget from the variable's text, or nothing where it is no size.
std::optional<std::int64_t> parse_budget(std::string_view text);

// For backups made at `newest_first` (seconds since the epoch, newest first), whether
// rotation at `now` keeps each. Days are those of the local calendar. A day's newest
// backup stays its newest once the day is over, so what is kept for a day or a week is
// kept until its time is up.
std::vector<bool> kept_by_rotation(const std::vector<std::int64_t>& newest_first, std::int64_t now);

// Whether each backup of `newest_first` can be restored, while the backups beside it are
// those with `kept` set: a full one always; one of changes when every number from it up
// to the next full one (or, with none, to `last_sequence`, undone over the folder as it
// is) is a kept backup of changes.
std::vector<bool> restorable(const std::vector<Backup>& newest_first, const std::vector<bool>& kept,
                             std::int64_t last_sequence);

// What pruning keeps of `newest_first`: rotation at `now`, then the budget, then what
// can still be restored.
std::vector<bool> kept_by_pruning(const std::vector<Backup>& newest_first, std::int64_t now, std::int64_t budget,
                                  std::int64_t last_sequence);

// Removes from `backup_folder` the backups pruning does not keep, and what a backup that
// was never finished left behind over an hour ago. Never throws.
void prune(os::FileLayer& fs, const std::string& backup_folder, std::int64_t now, std::int64_t budget) noexcept;

}  // namespace backup

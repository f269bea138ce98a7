#include "backup/rotation.h"

#include <algorithm>
#include <set>

#include "backup/backup_files.h"

namespace backup {
namespace {

// The local calendar day of `t`, counted from 1970-01-01 (a Thursday).
std::int64_t day_of(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  // Days from the civil date (the proleptic Gregorian calendar).
  const std::int64_t y = tm.tm_year + 1900 - (tm.tm_mon < 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t m = tm.tm_mon + 1;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + tm.tm_mday - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Weeks begin on Monday: day -3 was one.
std::int64_t week_of_day(std::int64_t day) {
  const std::int64_t d = day + 3;
  return (d >= 0 ? d : d - 6) / 7;
}

}  // namespace

std::vector<bool> kept_by_rotation(const std::vector<std::int64_t>& newest_first, std::int64_t now) {
  std::vector<bool> kept(newest_first.size(), false);
  const std::int64_t today = day_of(now);
  std::set<std::int64_t> days_taken, weeks_taken;
  for (std::size_t i = 0; i < newest_first.size(); ++i) {
    const std::int64_t day = day_of(newest_first[i]);
    const std::int64_t age = today - day;
    // Coming first, the newest of a day or a week is the one taken for it.
    const bool day_pick = days_taken.insert(day).second;
    const bool week_pick = weeks_taken.insert(week_of_day(day)).second;
    kept[i] = i < static_cast<std::size_t>(kKeptLast) || (day_pick && age < kKeptDays) ||
              (week_pick && age < kKeptWeekDays);
  }
  return kept;
}

void rotate(const std::string& backup_folder, std::int64_t now) noexcept {
  try {
    const std::vector<Backup> all = list_backups(backup_folder);
    std::vector<std::int64_t> times;
    for (const Backup& b : all) times.push_back(b.time);
    const std::vector<bool> kept = kept_by_rotation(times, now);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!kept[i]) remove_tree(all[i].path);
    }
    remove_unfinished(backup_folder, now - 3600);
  } catch (...) {
  }
}

}  // namespace backup

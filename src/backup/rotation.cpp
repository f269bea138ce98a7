#include "backup/rotation.h"

#include <algorithm>
#include <cstdlib>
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

std::optional<std::int64_t> parse_budget(std::string_view text) {
  std::int64_t n = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (n > (std::int64_t{1} << 50)) return std::nullopt;
    n = n * 10 + (text[i] - '0');
  }
  if (i == 0) return std::nullopt;
  std::string_view unit = text.substr(i);
  if (!unit.empty() && (unit.back() == 'B' || unit.back() == 'b')) unit.remove_suffix(1);
  if (unit.empty()) return n;
  if (unit.size() != 1) return std::nullopt;
  switch (unit[0]) {
    case 'k': case 'K': return n << 10;
    case 'm': case 'M': return n << 20;
    case 'g': case 'G': return n << 30;
    default: return std::nullopt;
  }
}

std::int64_t backup_budget(std::int64_t data_bytes) {
  if (const char* set = std::getenv("MOGURA_BACKUP_BUDGET")) {
    if (const std::optional<std::int64_t> n = parse_budget(set)) return *n;
  }
  constexpr std::int64_t kLeast = std::int64_t{64} << 20;
  constexpr std::int64_t kMost = std::int64_t{4} << 30;
  return std::min(std::max(3 * data_bytes, kLeast), kMost);
}

std::vector<bool> restorable(const std::vector<Backup>& newest_first, const std::vector<bool>& kept,
                             std::int64_t last_sequence) {
  std::vector<bool> can(newest_first.size(), false);
  // Walking down from the newest, whether the undoing of the backup met next can reach
  // a base (the folder as it is, or a full backup) through kept backups of changes, one
  // number after another.
  bool reaches = true;
  std::int64_t expected = last_sequence;
  for (std::size_t i = 0; i < newest_first.size(); ++i) {
    const Backup& b = newest_first[i];
    if (b.kind == Kind::Full) {
      can[i] = true;
      reaches = kept[i];
    } else {
      can[i] = reaches && kept[i] && b.sequence == expected;
      reaches = can[i];
    }
    expected = b.sequence - 1;
  }
  return can;
}

std::vector<bool> kept_by_pruning(const std::vector<Backup>& newest_first, std::int64_t now, std::int64_t budget,
                                  std::int64_t last_sequence) {
  // The calendar picks among the full backups: a backup of changes gives nothing back
  // without the newer ones it is undone through, which the newest 20 alone keep.
  std::vector<std::int64_t> times;
  std::vector<std::size_t> full;
  for (std::size_t i = 0; i < newest_first.size(); ++i) {
    if (newest_first[i].kind != Kind::Full) continue;
    full.push_back(i);
    times.push_back(newest_first[i].time);
  }
  const std::vector<bool> picked = kept_by_rotation(times, now);
  std::vector<bool> kept(newest_first.size(), false);
  for (std::size_t i = 0; i < kept.size() && i < static_cast<std::size_t>(std::max(kKeptLast, kKeptAlways)); ++i) {
    kept[i] = true;
  }
  for (std::size_t k = 0; k < full.size(); ++k) kept[full[k]] = kept[full[k]] || picked[k];
  std::int64_t total = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) total += kept[i] ? newest_first[i].space : 0;
  // The oldest go first: what is newer never needs them.
  for (std::size_t i = kept.size(); i-- > static_cast<std::size_t>(kKeptAlways) && total > budget;) {
    if (!kept[i]) continue;
    kept[i] = false;
    total -= newest_first[i].space;
  }
  const std::vector<bool> can = restorable(newest_first, kept, last_sequence);
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = kept[i] && can[i];
  return kept;
}

void prune(os::FileLayer& fs, const std::string& backup_folder, std::int64_t now, std::int64_t budget) noexcept {
  try {
    const std::vector<Backup> all = list_backups(fs, backup_folder);
    const std::vector<bool> kept = kept_by_pruning(all, now, budget, last_sequence(fs, backup_folder));
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!kept[i]) remove_tree(fs, all[i].path);
    }
    remove_unfinished(fs, backup_folder, (now - 3600) * 1000000000);
  } catch (...) {
  }
}

}  // namespace backup

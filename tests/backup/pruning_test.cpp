// Pruning beyond the calendar: the space budget, the newest three kept whatever they
// take, and backups of changes that can no longer be undone going with their base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/rotation.h"

namespace {

constexpr std::int64_t kNow = 1797770000;

// Backups newest first from a picture: one letter a backup, F full and C changes, each
// numbered one below the one before it from `newest`, of `space` bytes, all made now.
std::vector<backup::Backup> backups(const std::string& kinds, std::int64_t newest, std::int64_t space = 1) {
  std::vector<backup::Backup> all;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == ' ') {  // a number never finished
      --newest;
      continue;
    }
    backup::Backup b;
    b.sequence = newest--;
    b.time = kNow;
    b.kind = kinds[i] == 'F' ? backup::Kind::Full : backup::Kind::Changes;
    b.space = space;
    all.push_back(b);
  }
  return all;
}

std::string picture(const std::vector<bool>& kept) {
  std::string s;
  for (const bool k : kept) s += k ? 'k' : '-';
  return s;
}

TEST(Pruning, ABackupOfChangesIsRestorableOnlyOverAnUnbrokenRunToItsBase) {
  const struct {
    const char* what;
    std::string kinds;
    std::int64_t newest, last_given;
    std::string restorable;
  } cases[] = {
      {"over the folder as it is", "CCC", 3, 3, "kkk"},
      {"a newer number never finished", "CCC", 3, 4, "---"},
      {"over a full one", "CFCC", 4, 4, "kkkk"},
      {"a gap below a full one", "CF C", 4, 4, "kk-"},
      {"a gap at the top, full below", "C FC", 4, 5, "-kk"},
      {"legacy full backups, unnumbered", "FF", 0, 0, "kk"},
  };
  for (const auto& c : cases) {
    const std::vector<backup::Backup> all = backups(c.kinds, c.newest);
    EXPECT_EQ(picture(backup::restorable(all, std::vector<bool>(all.size(), true), c.last_given)), c.restorable)
        << c.what;
  }
  // One taken away takes with it the older changes that would be undone through it.
  const std::vector<backup::Backup> all = backups("CCFCC", 5);
  EXPECT_EQ(picture(backup::restorable(all, {true, true, true, false, true}, 5)), "kkk--");
}

TEST(Pruning, TheBudgetTakesTheOldestFirstButNeverTheNewestThree) {
  const struct {
    const char* what;
    std::string kinds;
    std::int64_t budget;
    std::string kept;
  } cases[] = {
      {"within the budget", "FFFFF", 50, "kkkkk"},
      {"over it: the oldest go", "FFFFF", 30, "kkk--"},
      {"the newest three over it stay", "FFFFF", 10, "kkk--"},
      {"the oldest changes go as the oldest full ones do", "FFFCC", 40, "kkkk-"},
  };
  for (const auto& c : cases) {
    const std::vector<backup::Backup> all = backups(c.kinds, 5, 10);
    const std::vector<bool> kept = backup::kept_by_pruning(all, kNow, c.budget, 5);
    EXPECT_EQ(picture(kept), c.kept) << c.what;
  }
}

TEST(Pruning, TheCalendarPicksFullBackupsOnly) {
  // Yesterday ended with edits in place after a compaction; twenty-one edits followed today.
  std::vector<backup::Backup> all = backups(std::string(21, 'C') + "CCF", 24, 1);
  for (std::size_t i = 21; i < all.size(); ++i) all[i].time = kNow - 24 * 3600;
  const std::vector<bool> kept = backup::kept_by_pruning(all, kNow, 1000, 24);
  // The newest twenty stay and the twenty-first goes; yesterday's changes, undone only
  // through it, go too; yesterday's compaction stays as its day's backup.
  EXPECT_EQ(picture(kept), std::string(20, 'k') + "---k");
}

TEST(Pruning, TheBudgetIsThreeDataFilesWithinItsBoundsOrWhatTheVariableSays) {
  unsetenv("MOGURA_BACKUP_BUDGET");
  EXPECT_EQ(backup::backup_budget(1000), std::int64_t{64} << 20);
  EXPECT_EQ(backup::backup_budget(std::int64_t{100} << 20), std::int64_t{300} << 20);
  EXPECT_EQ(backup::backup_budget(std::int64_t{10} << 30), std::int64_t{4} << 30);
  setenv("MOGURA_BACKUP_BUDGET", "1500K", 1);
  EXPECT_EQ(backup::backup_budget(std::int64_t{10} << 30), 1500 << 10);
  setenv("MOGURA_BACKUP_BUDGET", "lots", 1);  // no size: the rule stands
  EXPECT_EQ(backup::backup_budget(1000), std::int64_t{64} << 20);
  unsetenv("MOGURA_BACKUP_BUDGET");
  for (const char* bad : {"", "G", "12X", "1.5G", "3MM"}) EXPECT_FALSE(backup::parse_budget(bad)) << bad;
  EXPECT_EQ(backup::parse_budget("2G"), std::int64_t{2} << 30);
  EXPECT_EQ(backup::parse_budget("700mb"), std::int64_t{700} << 20);
  EXPECT_EQ(backup::parse_budget("4096"), 4096);
}

}  // namespace

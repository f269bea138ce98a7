// Rotation on a fake clock: what it keeps after months of backups made one by one, each
// followed by rotation, as the program makes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "backup/rotation.h"
#include "support/seeded_random.h"

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;
// Monday 2026-11-02 00:00 UTC.
constexpr std::int64_t kStart = 1793577600;

class Rotation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (old_tz_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_tz_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_tz_;
};

// What rotation promises at `now` for everything ever made (`made`, oldest first): the
// 20 newest, the newest of each of the last 7 days and the newest of each week (from
// Monday) made within 31 days.
std::set<std::int64_t> promised(const std::vector<std::int64_t>& made, std::int64_t now) {
  std::set<std::int64_t> keep;
  for (std::size_t i = made.size() > 20 ? made.size() - 20 : 0; i < made.size(); ++i) keep.insert(made[i]);
  std::map<std::int64_t, std::int64_t> newest_of_day, newest_of_week;
  for (const std::int64_t t : made) {
    newest_of_day[t / kDay] = t;
    newest_of_week[(t / kDay + 3) / 7] = t;
  }
  for (const auto& [day, t] : newest_of_day) {
    if (now / kDay - day < 7) keep.insert(t);
  }
  for (const auto& [week, t] : newest_of_week) {
    if (now / kDay - t / kDay < 31) keep.insert(t);
  }
  return keep;
}

// Makes a backup at each of `times`, rotating after each; checks after each step that
// exactly what is promised is still there: rotation never removed one it would need later.
void run_schedule(const std::vector<std::int64_t>& times) {
  std::vector<std::int64_t> kept;  // newest first, as the backups are listed
  std::vector<std::int64_t> made;
  for (const std::int64_t now : times) {
    made.push_back(now);
    kept.insert(kept.begin(), now);
    const std::vector<bool> keep = backup::kept_by_rotation(kept, now);
    std::vector<std::int64_t> left;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (keep[i]) left.push_back(kept[i]);
    }
    kept = left;
    const std::set<std::int64_t> have(kept.begin(), kept.end());
    ASSERT_EQ(have, promised(made, now)) << "after the backup at " << (now - kStart) / kHour << " h";
    ASSERT_LE(kept.size(), 20u + 7u + 5u);
  }
}

TEST_F(Rotation, HourlyForTwoMonths) {
  std::vector<std::int64_t> times;
  for (std::int64_t t = kStart; t < kStart + 60 * kDay; t += kHour) times.push_back(t);
  run_schedule(times);
}

TEST_F(Rotation, BurstsAndGaps) {
  // A day of many backups, quiet weeks, a backup now and then, late at night and early.
  testing_support::SeededRandom random(19);
  std::vector<std::int64_t> times;
  std::int64_t t = kStart;
  for (int i = 0; i < 400; ++i) {
    const int kind = static_cast<int>(random() % 10);
    t += kind < 6 ? 60 + random() % 600 : kind < 9 ? random() % (2 * kDay) : random() % (12 * kDay);
    times.push_back(t);
  }
  run_schedule(times);
}

TEST_F(Rotation, ConcreteCases) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> newest_first;
    std::int64_t now;
    std::vector<bool> kept;
  };
  std::vector<std::int64_t> minutes;  // 22 backups a minute apart, newest first
  for (int i = 0; i < 22; ++i) minutes.push_back(kStart + 10 * kHour - 60 * i);
  std::vector<bool> twenty(22, true);
  twenty[20] = twenty[21] = false;
  const Case cases[] = {
      {"the last 20 of one day", minutes, kStart + 10 * kHour, twenty},
      {"a few old ones are still the last 20", {kStart, kStart - 90 * kDay, kStart - 400 * kDay}, kStart,
       {true, true, true}},
      // 20 recent ones (a Saturday); the day before: the later kept; a Sunday 6 days
      // back, the last day of the week before: the later kept; 3 weeks back: the
      // week's newest kept, not its Thursday; 40 days back: too old.
      {"days, weeks and what is too old",
       [&] {
         std::vector<std::int64_t> v(20, kStart + 40 * kDay + 12 * kHour);
         v.insert(v.end(), {kStart + 39 * kDay + 20 * kHour, kStart + 39 * kDay + 8 * kHour,
                            kStart + 34 * kDay + 20 * kHour, kStart + 34 * kDay + 10 * kHour,
                            kStart + 20 * kDay + 20 * kHour, kStart + 17 * kDay, kStart});
         return v;
       }(),
       kStart + 40 * kDay + 13 * kHour,
       [] {
         std::vector<bool> v(20, true);
         v.insert(v.end(), {true, false, true, false, true, false, false});
         return v;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(backup::kept_by_rotation(c.newest_first, c.now), c.kept) << c.what;
}

}  // namespace

// The delta file: read back as written, and refused whole when any byte of it is damaged
// or it is cut; believed only for the stamp it names, past the clock reading it waited for.
#include <gtest/gtest.h>

#include "cardindex/delta.h"

namespace {

cardindex::Delta sample() {
  cardindex::Delta d;
  d.base_check = 0x1234567890ABCDEFull;
  d.stamp = cardindex::FileStamp{1, 2, 3400, 1'000'000'123, 1'000'000'456, true};
  d.settled_ns = 1'004'000'000;
  d.file_records = 10;
  d.walk_end = 9;
  d.chain.record_count = 7;
  d.chain.class_first[1] = 1;
  d.chain.class_last[1] = 9;
  d.added = {{2, 7}, {2, 8}, {5, 6}};
  d.changed = {1, 4};
  return d;
}

TEST(Delta, ReadsBackAsWrittenAndRefusesAnyDamage) {
  const std::string bytes = cardindex::serialize(sample());
  const std::optional<cardindex::Delta> back = cardindex::parse_delta(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->added, sample().added);
  EXPECT_EQ(back->changed, sample().changed);
  EXPECT_EQ(back->stamp, sample().stamp);
  EXPECT_EQ(back->chain.class_last, sample().chain.class_last);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    EXPECT_FALSE(cardindex::parse_delta(damaged)) << "byte " << at;
  }
  EXPECT_FALSE(cardindex::parse_delta(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(cardindex::parse_delta(bytes + '\0'));
}

TEST(Delta, ListsOutOfOrderOrOutsideTheFileAreRefused) {
  cardindex::Delta d = sample();
  d.added = {{5, 6}, {2, 7}};
  EXPECT_FALSE(cardindex::parse_delta(cardindex::serialize(d)));
  d = sample();
  d.changed = {4, 4};
  EXPECT_FALSE(cardindex::parse_delta(cardindex::serialize(d)));
  d = sample();
  d.added.push_back({6, 10});  // past the file's last record
  EXPECT_FALSE(cardindex::parse_delta(cardindex::serialize(d)));
}

TEST(Delta, HoldsOnlyForItsStampPastTheClockItWaitedFor) {
  const cardindex::Delta d = sample();
  cardindex::FileStamp now = d.stamp;
  EXPECT_TRUE(cardindex::delta_holds(d, now));
  cardindex::FileStamp other = now;
  other.ctime_ns += 1;  // written again
  EXPECT_FALSE(cardindex::delta_holds(d, other));
  other = now;
  other.change_time_kept = false;  // a file system whose change time is not its own
  EXPECT_FALSE(cardindex::delta_holds(d, other));
  cardindex::Delta early = d;
  early.settled_ns = d.stamp.ctime_ns;  // the clock not yet past the file's times
  EXPECT_FALSE(cardindex::delta_holds(early, now));
  cardindex::Delta seconds = d;
  seconds.stamp.mtime_ns = seconds.stamp.ctime_ns = 1'000'000'000;  // whole seconds
  now = seconds.stamp;
  EXPECT_FALSE(cardindex::delta_holds(seconds, now));
}

}  // namespace

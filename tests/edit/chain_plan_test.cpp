// The edit plan's walks: over the file's links as they stand, and over the links its
// writes would leave. Damage is told at the record holding the link that goes wrong.
#include <gtest/gtest.h>

#include "edit/chain_plan.h"
#include "edit_fixture.h"
#include "support/chain_stops.h"

namespace edit_test {
namespace {

class ChainPlanTest : public EditFixture {};

// A new data file: the header 0, the class start records 1 to 10, the end marker 11.
struct Case {
  const char* what;
  std::int32_t record;
  std::int32_t next;
  const char* caption;  // nullptr: the chain can still be compacted
};
const Case kLinks[] = {
    {"a loop", 7, 5, "   7"},
    {"a link to itself", 5, 5, "   5"},
    {"a link outside the file", 4, 40, "   4"},
    {"a link before the file", 4, -2, "   4"},
    {"a link just past the last record", 10, 12, nullptr},
};

TEST_F(ChainPlanTest, DamageOnTheFileIsToldAtTheRecordHoldingTheLink) {
  for (const Case& c : kLinks) {
    SetUp();
    change_record(c.record, [&](store::QuizRecord& r) { r.next = c.next; });
    edit::ChainPlan plan(file);
    host.messages.clear();
    EXPECT_TRUE(plan.reached(c.record)) << c.what;
    const auto compaction = testing_support::stop_of([&] { plan.ready_for_compaction(); });
    ASSERT_EQ(compaction.has_value(), c.caption != nullptr) << c.what;
    if (compaction) {
      EXPECT_EQ(compaction->message().caption, c.caption) << c.what;
    }
    const auto new_card = testing_support::stop_of([&] { plan.ready_for_a_new_card(index); });
    ASSERT_TRUE(new_card) << c.what;
    EXPECT_EQ(new_card->message().caption, c.caption ? c.caption : "  10") << c.what;
    EXPECT_TRUE(host.messages.empty()) << c.what;  // the front ends show it
  }
}

TEST_F(ChainPlanTest, PlannedDamageIsToldAtTheRecordHoldingTheLinkAndNothingIsWritten) {
  for (const Case& c : kLinks) {
    SetUp();
    const std::string before = disk_bytes();
    edit::ChainPlan plan(file);
    plan.relink(c.record, c.next);
    host.messages.clear();
    const auto compaction = testing_support::stop_of([&] { plan.keeps_every_card(true); });
    ASSERT_EQ(compaction.has_value(), c.caption != nullptr) << c.what;
    if (compaction) {
      EXPECT_EQ(compaction->message().caption, c.caption) << c.what;
    }
    const auto in_place = testing_support::stop_of([&] { plan.keeps_every_card(); });
    ASSERT_TRUE(in_place) << c.what;
    EXPECT_EQ(in_place->message().caption, c.caption ? c.caption : "  10") << c.what;
    EXPECT_TRUE(host.messages.empty()) << c.what;
    EXPECT_EQ(disk_bytes(), before) << c.what;
  }
}

}  // namespace
}  // namespace edit_test

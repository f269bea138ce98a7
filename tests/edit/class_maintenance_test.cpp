// Adding, inserting and deleting classes: records, chain and QA.CTL renumbered together.
#include <gtest/gtest.h>

#include <functional>

#include "edit/class_maintenance.h"
#include "edit/new_card.h"
#include "edit_fixture.h"
#include "support/chain_stops.h"
#include "text/sjis.h"

namespace edit_test {
namespace {

using edit::ClassChange;
using store::QuizRecord;

class ClassMaintenanceTest : public EditFixture {
 protected:
  // Class codes along the chain on disk, cards only.
  std::vector<int> chain_codes() const {
    // Reads the records from disk rather than through the open file, so a change that was not
    // written out shows up here. The header and the end marker are on the chain too and are passed
    // over by their kind.
    const auto recs = disk_records();
    std::vector<int> codes;
    for (std::int32_t r : disk_chain()) {
      const QuizRecord& rec = recs[static_cast<std::size_t>(r)];
      if (rec.kind == store::kCard) codes.push_back(rec.code);
    }
    return codes;
  }
  // The name repeats the first number of its class, so a renumbered line still tells where it came
  // from: "4.Name3" is the old class 3.
  std::vector<std::string> named_lines(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back(std::to_string(n) + ".Name" + std::to_string(n));
    return lines;
  }
  // insert_class changes this on success, and a refused insertion must leave it at 0.
  int selected_row = 0;
};

TEST(RenumberedClassLine, KeepsTheTextAfterTheFirstFullStop) {
  struct Case {
    const char* line;
    int number;
    const char* want;
  };
  // Whatever stands before the first full stop gives way to the new number, and a line without a
  // full stop keeps nothing: "Name" with 6 gives "6.". The rest is kept byte for byte, so the
  // second full stop of "12..x" stays.
  const Case cases[] = {
      {"7.Name", 8, "8.Name"},    {"7.Name", 6, "6.Name"},  {"7.", 8, "8."},
      {"Name", 6, "6."},          {"", 3, "3."},            {"7. a.b  ", 8, "8. a.b  "},
      {"12..x", 100, "100..x"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit::renumbered_class_line(c.line, c.number), c.want) << c.line;
  EXPECT_EQ(edit::renumbered_class_line(sj("1.名前"), 2), sj("2.名前"));
}

// The new start record takes the place of the end marker, record 11, and is joined in by links
// alone: the header points to 11, and 11 points to record 1. The old cards stay where they are and
// their codes rise by 10, one class each, while the end marker moves on to record 12.
TEST_F(ClassMaintenanceTest, InsertingAtClassOneMovesEveryClassDown) {
  std::vector<std::string> lines = named_lines(10);
  lines[0] = sj("1.名前");
  write_class_file(lines);
  // The position is a list row counted from 0, so 0 stands for class 1, and the 2 used in later
  // tests stands for class 3.
  ASSERT_EQ(edit::insert_class(file, index, defs, 0, selected_row), ClassChange::Done);
  EXPECT_TRUE(host.messages.empty());  // the front end asks and tells
  EXPECT_EQ(selected_row, 1);

  const auto recs = disk_records();
  ASSERT_EQ(recs.size(), 13u);
  EXPECT_EQ(recs[0].next, 11);
  EXPECT_EQ(recs[11].kind, store::kCard);
  EXPECT_EQ(recs[11].code, 11);
  EXPECT_EQ(recs[11].next, 1);
  EXPECT_EQ(recs[11].subject.view(), text::spaces(128));
  EXPECT_EQ(recs[12].kind, store::kEndMarker);
  EXPECT_EQ(recs[12].next, 13);
  EXPECT_EQ(chain_codes(), (std::vector<int>{11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 111}));

  // The new class gets a bare number without a name; the lines behind it keep their names and go
  // up by one.
  std::vector<std::string> want = {"1.", sj("2.名前")};
  for (int n = 2; n <= 10; ++n) want.push_back(std::to_string(n + 1) + ".Name" + std::to_string(n));
  EXPECT_EQ(class_file_lines(), want);
  expect_sound();
  EXPECT_EQ(index.class_first[1], 11);
  EXPECT_EQ(index.class_first[2], 1);
  EXPECT_EQ(index.record_count, 11);
}

TEST_F(ClassMaintenanceTest, InsertingAtALaterClassFollowsTheClassBefore) {
  write_class_file(named_lines(10));
  // Class 2 then holds records 2 and 11, so its last card is not its start record. The insertion
  // has to link the new record 12 behind 11; behind record 2 it would part the two cards of class
  // 2.
  edit::ListingState st = listing_of(2);
  ASSERT_TRUE(edit::append_step(file, index, st));  // class 2 now ends at record 11
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);

  ASSERT_EQ(edit::insert_class(file, index, defs, 2, selected_row), ClassChange::Done);
  const auto recs = disk_records();
  EXPECT_EQ(recs[11].next, 12);
  EXPECT_EQ(recs[12].code, 31);
  EXPECT_EQ(recs[12].next, 3);
  EXPECT_EQ(chain_codes(), (std::vector<int>{11, 21, 21, 31, 41, 51, 61, 71, 81, 91, 101, 111}));
  EXPECT_EQ(class_file_lines(), (std::vector<std::string>{"1.Name1", "2.Name2", "3.", "4.Name3", "5.Name4", "6.Name5",
                                                          "7.Name6", "8.Name7", "9.Name8", "10.Name9", "11.Name10"}));
  expect_sound();
}

// Record 11, the end marker's place, becomes the start card of class 11 and a new end marker
// follows, so 12 records grow to 13. The code 111 is class 11 times ten plus attribute 1.
TEST_F(ClassMaintenanceTest, AddingAClassToANewFileGivesClassEleven) {
  ASSERT_EQ(edit::add_class(file, index, defs), ClassChange::Done);
  EXPECT_TRUE(host.messages.empty());

  const auto recs = disk_records();
  ASSERT_EQ(disk_bytes().size(), 13u * 340);
  EXPECT_EQ(recs[11].kind, store::kCard);
  EXPECT_EQ(recs[11].code, 111);
  EXPECT_EQ(recs[11].next, 12);
  // An added class starts with the word "start" padded to the 128 characters of the field, whereas
  // an inserted one has a blank subject.
  EXPECT_EQ(recs[11].subject.view(), "start" + text::spaces(123));
  EXPECT_EQ(recs[11].body.view(), text::spaces(175));
  EXPECT_EQ(recs[12].kind, store::kEndMarker);
  EXPECT_EQ(recs[12].next, 13);
  const auto lines = class_file_lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines.back(), "11.");
  // The walk has already been done.
  EXPECT_EQ(index.record_count, 11);
  EXPECT_EQ(index.class_first[11], 11);
  expect_sound();
}

// The line of QA.CTL that a class added gets is the line of its number, so that a name
// given to it names its start record, never a class without a card.
TEST_F(ClassMaintenanceTest, AnAddedClassesLineIsTheLineOfItsNumber) {
  struct Case {
    const char* what;
    std::vector<std::string> class_lines;
    int emptied;  // a class whose start record moves into the class after it; 0 for none
    int added;
    std::vector<std::string> lines_after;
  };
  const std::vector<std::string> ten = named_lines(10);
  std::vector<std::string> ten_plus = ten;
  ten_plus.push_back("11.");
  const Case cases[] = {
      {"after the last", ten, 0, 11, ten_plus},
      {"into an emptied class", ten, 3, 3, ten},
      {"after lines the list does not reach", named_lines(8), 0, 11,
       {"1.Name1", "2.Name2", "3.Name3", "4.Name4", "5.Name5", "6.Name6", "7.Name7", "8.Name8", "9.", "10.", "11."}},
  };
  for (const Case& c : cases) {
    // The fixture has already run once for this test; running it again gives each case a new file
    // and index, since the case before added a class.
    SetUp();
    write_class_file(c.class_lines);
    if (c.emptied > 0) {
      change_record(c.emptied, [&](QuizRecord& r) { r.set_code(store::CardCode::of(c.emptied + 1, 1)); });
      ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
    }
    // Asked before the change, this must give the number that add_class then uses. The index has
    // no first record for it until then, so the check after the call shows that a start record was
    // added.
    EXPECT_EQ(edit::added_class_number(file, index), c.added) << c.what;
    ASSERT_EQ(edit::add_class(file, index, defs), ClassChange::Done) << c.what;
    EXPECT_NE(index.class_first[static_cast<std::size_t>(c.added)], 0) << c.what;
    EXPECT_EQ(class_file_lines(), c.lines_after) << c.what;
    expect_sound();
  }
}

// With an empty QA.CTL there is no list to extend: the card is still added, 12 records becoming
// 13, but no line is written for it.
TEST_F(ClassMaintenanceTest, AddingWithNoListedClassWritesAnEmptyClassList) {
  write_class_file({});
  ASSERT_EQ(defs.class_count, 0);
  ASSERT_EQ(edit::add_class(file, index, defs), ClassChange::Done);
  EXPECT_EQ(disk_records().size(), 13u);
  EXPECT_EQ(testing_support::read_file(dir.file("QA.CTL")), "");
  expect_sound();
}

// Record 11 is added to class 3 and record 12 to class 6, which makes 14 records with the header
// and the end marker. Deleting classes 3 and 4 takes out records 3, 11 and 4, so 11 are left.
// Codes behind the gap drop by 20: 63 becomes 43 and keeps its attribute.
TEST_F(ClassMaintenanceTest, DeletingClassesThreeToFourRenumbersTheClassesAfterThem) {
  write_class_file(named_lines(10));
  edit::ListingState st = listing_of(3);
  ASSERT_TRUE(edit::append_step(file, index, st));
  st = listing_of(6);
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  ASSERT_TRUE(edit::append_step(file, index, st));
  change_record(12, [](QuizRecord& r) { r.code = 63; });  // a card of class 6, attribute 3
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);

  ASSERT_EQ(edit::delete_classes(file, index, defs, 3, 4), ClassChange::Done);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(disk_bytes().size(), 11u * 340);
  EXPECT_EQ(chain_codes(), (std::vector<int>{11, 21, 31, 41, 43, 51, 61, 71, 81}));
  const auto recs = disk_records();
  // Deletion also puts the file in chain order, so each record links to the one behind it and the
  // end marker links one past the last.
  for (std::size_t n = 0; n < recs.size(); ++n) EXPECT_EQ(recs[n].next, static_cast<std::int32_t>(n + 1));
  EXPECT_EQ(class_file_lines(), (std::vector<std::string>{"1.Name1", "2.Name2", "3.Name5", "4.Name6", "5.Name7",
                                                          "6.Name8", "7.Name9", "8.Name10"}));
  // The chain has already been walked again.
  EXPECT_EQ(index.record_count, 9);
  // The old class 6 is now class 4. Classes 1 to 3 have one card each, so it starts at record 4.
  EXPECT_EQ(index.class_first[4], 4);
  expect_sound();
}

TEST(ClassCommandTexts, EachCommandAsksItsQuestionAndTellsItsRefusals) {
  const struct {
    edit::ClassCommand command;
    const char* question;
    const char* caption;
  } cases[] = {
      {edit::ClassCommand::Insert, "選択したクラスの位置に新しいクラスを追加します", "クラスの挿入"},
      {edit::ClassCommand::Add, "クラスの最後に新しいクラスを追加します", "クラスの追加"},
      {edit::ClassCommand::Delete, "選択したクラスに対応するすべてのデータは削除されます", "クラスの削除"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit::class_question(c.command), sj(c.question)) << c.caption;
    EXPECT_EQ(edit::class_caption(c.command), sj(c.caption));
  }
  EXPECT_EQ(edit::refusal_text(ClassChange::Full), sj("クラスが一杯かクラスが見つかりません"));
  EXPECT_EQ(edit::refusal_text(ClassChange::Empty), sj("そのクラスにはデータがありません"));
  // These outcomes have no refusal text, so a caller must test the result before showing it.
  for (const ClassChange quiet : {ClassChange::Done, ClassChange::Cancelled, ClassChange::Refused})
    EXPECT_FALSE(edit::refusal_text(quiet));
}

TEST_F(ClassMaintenanceTest, AFullClassListOrNoFirstClassIsRefused) {
  const std::string before = disk_bytes();
  store::ChainIndex full;
  // A first record for each class from 1 to 99 is enough to count as full. Only the index is
  // altered in this test; the file on disk still has its ten classes.
  for (int c = 1; c <= 99; ++c) full.class_first[static_cast<std::size_t>(c)] = c;
  store::ChainIndex no_first = index;
  no_first.class_first[1] = 0;
  for (store::ChainIndex* idx : {&full, &no_first}) {
    host.messages.clear();
    EXPECT_EQ(edit::insert_class(file, *idx, defs, 0, selected_row), ClassChange::Full);
    EXPECT_EQ(edit::add_class(file, *idx, defs), ClassChange::Full);
    EXPECT_TRUE(host.messages.empty());
  }
  EXPECT_EQ(disk_bytes(), before);
  EXPECT_EQ(selected_row, 0);
}

TEST_F(ClassMaintenanceTest, InsertingBeforeACardOfClass100IsRefused) {
  // Class 100 would become 101, which no class table holds and no listing shows.
  change_record(10, [](QuizRecord& r) { r.code = 1001; });
  // Record 10 has left class 10 for class 100, so the list is far from full; the refusal comes
  // from the one card that would be moved past 100.
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  const std::string before = disk_bytes();
  EXPECT_EQ(edit::insert_class(file, index, defs, 2, selected_row), ClassChange::Full);
  EXPECT_EQ(disk_bytes(), before);
}

TEST_F(ClassMaintenanceTest, AClassWithoutCardsCannotBeDeletedOrInsertedAt) {
  change_record(3, [](QuizRecord& r) { r.code = 41; });  // class 3 loses its only card
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  ASSERT_EQ(index.class_first[3], 0);
  const std::string before = disk_bytes();
  const std::vector<std::string> lines = class_file_lines();

  // An empty class 3 is enough to refuse the range 3 to 5, although classes 4 and 5 have cards.
  // The insertion answers Full, the same result as for a full list.
  EXPECT_EQ(edit::delete_classes(file, index, defs, 3, 5), ClassChange::Empty);
  EXPECT_EQ(edit::insert_class(file, index, defs, 2, selected_row), ClassChange::Full);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(disk_bytes(), before);
  EXPECT_EQ(class_file_lines(), lines);
}

TEST_F(ClassMaintenanceTest, ALoopInTheChainIsFoundBeforeAnythingIsWritten) {
  // The test does not read the file again after this change, so the commands themselves have to
  // meet the loop.
  change_record(10, [](QuizRecord& r) { r.next = 9; });  // 9 -> 10 -> 9 -> ...
  const std::string before = disk_bytes();
  const std::vector<std::string> lines = class_file_lines();
  const std::function<void()> commands[] = {
      [&] { edit::insert_class(file, index, defs, 0, selected_row); },
      [&] { edit::add_class(file, index, defs); },
      [&] { edit::delete_classes(file, index, defs, 3, 4); },
  };
  for (const auto& command : commands) {
    const auto stop = testing_support::stop_of(command);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind(), store::StopKind::Damage);
    // Both records belong to the loop, and the three commands need not name the same one.
    EXPECT_TRUE(stop->record() == 9 || stop->record() == 10) << stop->record();
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(disk_bytes(), before);
  EXPECT_EQ(class_file_lines(), lines);
}

}  // namespace
}  // namespace edit_test

// The append and insert steps, checked on the records of the data file.
#include <gtest/gtest.h>

#include "edit/entry_record.h"
#include "edit/new_card.h"
#include "edit_fixture.h"
#include "text/sjis.h"

namespace edit_test {
namespace {

using store::QuizRecord;

class NewCardTest : public EditFixture {};

std::vector<std::int32_t> chain_of(std::initializer_list<std::int32_t> head, int from, int to,
                                   std::initializer_list<std::int32_t> tail) {
  std::vector<std::int32_t> c(head);
  for (int r = from; r <= to; ++r) c.push_back(r);
  c.insert(c.end(), tail);
  return c;
}

void expect_blank_card(const QuizRecord& rec, int code, std::int32_t next) {
  EXPECT_EQ(rec.kind, store::kCard);
  EXPECT_EQ(rec.code, code);
  EXPECT_EQ(rec.next, next);
  EXPECT_EQ(rec.spare_link, next);
  EXPECT_EQ(rec.note.view(), text::spaces(10));
  EXPECT_EQ(rec.title_key.view(), text::spaces(6));
  EXPECT_EQ(rec.subject.view(), text::spaces(128));
  EXPECT_EQ(rec.body.view(), text::spaces(175));
}

void expect_end_marker(const QuizRecord& rec, std::int32_t at) {
  EXPECT_EQ(rec.kind, store::kEndMarker);
  EXPECT_EQ(rec.code, 0);
  EXPECT_EQ(rec.next, at + 1);
  EXPECT_EQ(rec.spare_link, at + 1);
  EXPECT_EQ(rec.subject.view(), text::spaces(128));
}

TEST_F(NewCardTest, AppendToAClassInTheMiddleLinksBeforeTheNextClass) {
  edit::ListingState st = listing_of(1);
  ASSERT_EQ(st.row_count, 1);
  ASSERT_TRUE(edit::append_step(file, index, st));

  const auto recs = disk_records();
  ASSERT_EQ(recs.size(), 13u);
  ASSERT_EQ(disk_bytes().size(), 13u * 340);
  expect_blank_card(recs[11], 11, 2);
  expect_end_marker(recs[12], 12);
  EXPECT_EQ(recs[1].next, 11);
  EXPECT_EQ(recs[1].spare_link, 2);  // relinking leaves spare_link alone
  EXPECT_EQ(recs[10].next, 12);      // the last card follows the end marker
  EXPECT_EQ(disk_chain(), chain_of({0, 1, 11}, 2, 10, {12}));
  EXPECT_EQ(st.add_in_middle, 1);
  EXPECT_EQ(st.selected_row, 2);
  EXPECT_EQ(index.record_count, 11);

  // The entry dialog then fills the new card: its target is record_count.
  const std::int32_t target = edit::entry_target(edit::EntryMode::Add, st, index);
  ASSERT_EQ(target, 11);
  file.read_record(target);
  edit::commit_entry(file.record_buffer, -1, 1, "n", "q1", "subject", "body");
  file.write_record(target);
  const QuizRecord card = disk_records()[11];
  EXPECT_EQ(card.code, 12);
  EXPECT_EQ(card.subject.view(), "subject");
  EXPECT_EQ(card.next, 2);
  expect_sound();
  EXPECT_EQ(index.record_count, 11);
}

TEST_F(NewCardTest, AppendToTheLastClassReusesTheEndMarkersNumber) {
  const std::string before = disk_bytes();
  edit::ListingState st = listing_of(10);
  ASSERT_TRUE(edit::append_step(file, index, st));

  const std::string after = disk_bytes();
  ASSERT_EQ(after.size(), 13u * 340);
  EXPECT_EQ(after.substr(0, 11 * 340), before.substr(0, 11 * 340));  // no existing record changes
  const auto recs = disk_records();
  expect_blank_card(recs[11], 101, 12);
  expect_end_marker(recs[12], 12);
  EXPECT_EQ(st.add_in_middle, 0);
  EXPECT_EQ(st.selected_row, 2);
  EXPECT_EQ(st.row_records[2], 11);
  expect_sound();
}

TEST_F(NewCardTest, AppendTwiceKeepsTheChainInOrder) {
  edit::ListingState st = listing_of(3);
  ASSERT_TRUE(edit::append_step(file, index, st));
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  st = listing_of(3);
  ASSERT_EQ(st.row_count, 2);
  ASSERT_TRUE(edit::append_step(file, index, st));
  EXPECT_EQ(disk_chain(), chain_of({0, 1, 2, 3, 11, 12}, 4, 10, {13}));
  expect_sound();
  EXPECT_EQ(index.record_count, 12);
}

TEST_F(NewCardTest, AppendGoesToTheEndOfTheClassWhateverTheListingShows) {
  // Class 3 holds records 3, 11 and 12; the listing shows only its first row, as one that
  // hides cards would, and then as a full grid whose last row is not the class's last card.
  edit::ListingState st = listing_of(3);
  ASSERT_TRUE(edit::append_step(file, index, st));
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  st = listing_of(3);
  ASSERT_TRUE(edit::append_step(file, index, st));
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  for (const int shown : {1, edit::kMaxRows}) {
    st = listing_of(3);
    st.row_count = shown;
    ASSERT_TRUE(edit::append_step(file, index, st));
    EXPECT_EQ(st.card_above, shown == 1 ? 12 : 13);
    EXPECT_EQ(st.add_in_middle, 1);
    EXPECT_EQ(edit::copy_source(edit::EntryMode::Add, st), st.card_above);
    ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  }
  EXPECT_EQ(disk_chain(), chain_of({0, 1, 2, 3, 11, 12, 13, 14}, 4, 10, {15}));
  // The last class of the chain ends before the end marker, which counts with it.
  st = listing_of(10);
  st.row_count = 1;
  st.row_records[1] = 1;  // a row of another class
  st.current_class = 10;
  ASSERT_TRUE(edit::append_step(file, index, st));
  EXPECT_EQ(st.card_above, 10);
  EXPECT_EQ(st.add_in_middle, 0);
  EXPECT_EQ(disk_chain(), chain_of({0, 1, 2, 3, 11, 12, 13, 14}, 4, 10, {15, 16}));
  expect_sound();
}

TEST_F(NewCardTest, AppendWithoutAListedClassOfClassZeroFilesTheCardUnderClassOne) {
  edit::ListingState st = listing_of(1);
  st.current_class = 0;  // a search over every class lists cards but names none
  ASSERT_TRUE(edit::append_step(file, index, st));
  EXPECT_EQ(disk_records()[11].code, 11);
  expect_sound();
}

TEST_F(NewCardTest, InsertOnRowOneOfClassOneFollowsTheHeader) {
  edit::ListingState st = listing_of(1);
  ASSERT_TRUE(edit::insert_step(file, index, st, 1, 0));
  const auto recs = disk_records();
  ASSERT_EQ(recs.size(), 13u);
  EXPECT_EQ(recs[0].next, 11);
  EXPECT_EQ(recs[0].spare_link, 1);
  expect_blank_card(recs[11], 11, 1);
  expect_end_marker(recs[12], 12);
  EXPECT_EQ(disk_chain(), chain_of({0, 11}, 1, 10, {12}));
  EXPECT_EQ(st.row_records[1], 11);
  EXPECT_EQ(st.selected_row, 1);
  expect_sound();
  EXPECT_EQ(index.class_first[1], 11);
}

TEST_F(NewCardTest, InsertOnRowOneOfALaterClassFollowsThePreviousClass) {
  edit::ListingState st = listing_of(4);
  ASSERT_TRUE(edit::insert_step(file, index, st, 1, 3));  // item 3 shows class 4
  const auto recs = disk_records();
  EXPECT_EQ(recs[3].next, 11);  // the last record of class 3
  expect_blank_card(recs[11], 41, 4);
  EXPECT_EQ(disk_chain(), chain_of({0, 1, 2, 3, 11}, 4, 10, {12}));
  expect_sound();
}

TEST_F(NewCardTest, InsertOnALaterRowFollowsTheRowAbove) {
  edit::ListingState st = listing_of(2);
  ASSERT_TRUE(edit::append_step(file, index, st));
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  st = listing_of(2);  // rows 2 and 11
  ASSERT_TRUE(edit::insert_step(file, index, st, 2, 1));
  EXPECT_EQ(disk_records()[2].next, 12);
  EXPECT_EQ(disk_records()[12].next, 11);
  EXPECT_EQ(disk_chain(), chain_of({0, 1, 2, 12, 11}, 3, 10, {13}));
  expect_sound();
}

TEST_F(NewCardTest, NothingIsWrittenThroughARowThatShowsNoCard) {
  const std::string before = disk_bytes();
  edit::ListingState empty;
  EXPECT_FALSE(edit::append_step(file, index, empty));
  edit::ListingState st = listing_of(1);
  st.row_records[2] = 5;  // left over from an earlier, longer listing
  EXPECT_FALSE(edit::insert_step(file, index, st, 2, 0));
  EXPECT_FALSE(edit::insert_step(file, index, st, 0, 0));
  EXPECT_EQ(disk_bytes(), before);
  EXPECT_EQ(index.record_count, 10);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(NewCardTest, ACardOutsideTheClassTablesIsNeverOverwritten) {
  // A card of class 101 is in the chain but not counted, so record_count + 1 is a card:
  // the new card takes the end marker's record instead, and the dialog edits that one.
  change_record(10, [](QuizRecord& r) { r.code = 1011; });
  ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  ASSERT_EQ(index.record_count, 9);
  for (const bool insert : {false, true}) {
    edit::ListingState st = listing_of(9);
    ASSERT_TRUE(insert ? edit::insert_step(file, index, st, 1, 8) : edit::append_step(file, index, st));
    const std::int32_t added = insert ? 12 : 11;
    EXPECT_EQ(st.new_card, added);
    EXPECT_EQ(edit::entry_target(insert ? edit::EntryMode::Insert : edit::EntryMode::Add, st, index), added);
    const auto recs = disk_records();
    EXPECT_EQ(recs[10].code, 1011);
    EXPECT_EQ(recs[static_cast<std::size_t>(added)].code, 91);
    EXPECT_EQ(recs.back().kind, store::kEndMarker);
    ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
  }
  EXPECT_EQ(disk_chain(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 11, 10, 13}));
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace edit_test

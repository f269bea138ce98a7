// Deleting a marked row range of a class listing.
#include <gtest/gtest.h>

#include "edit/new_card.h"
#include "edit/range_delete.h"
#include "edit_fixture.h"

namespace edit_test {
namespace {

using store::QuizRecord;

class RangeDeleteTest : public EditFixture {
 protected:
  // Class 2 with four cards: its start record 2, then 11, 12, 13, subjects "a" to "c".
  void SetUp() override {
    EditFixture::SetUp();
    for (const char* subject : {"a", "b", "c"}) {
      edit::ListingState st = listing_of(2);
      ASSERT_TRUE(edit::append_step(file, index, st));
      change_record(index.record_count, [&](QuizRecord& r) { r.subject.assign(subject); });
      ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
    }
  }
  std::vector<std::string> class_two_subjects() const {
    const auto recs = disk_records();
    const edit::ListingState st = listing_of(2);
    std::vector<std::string> out;
    for (int r = 2; r <= st.row_count; ++r) {
      out.push_back(recs[static_cast<std::size_t>(st.row_records[static_cast<std::size_t>(r)])].subject.str());
    }
    return out;
  }
};

TEST_F(RangeDeleteTest, TheMarkedRowsAreDeletedAndTheFileCompacted) {
  struct Case {
    int first, last;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {2, 3, {"c"}},
      {3, 4, {"a"}},
      {2, 4, {}},
      {3, 3, {"a", "c"}},
      {4, 9, {"a", "b"}},  // rows past the listing are never touched
  };
  const std::string sound = disk_bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    testing_support::write_file(dir.file("QA.QAF"), sound);
    file.quiz_open();
    ASSERT_EQ(store::file_read_all(file, index), store::WalkResult::Loaded);
    edit::ListingState st = listing_of(2);
    for (int r = st.row_count + 1; r <= 9; ++r) st.row_records[static_cast<std::size_t>(r)] = r;  // stale rows

    EXPECT_TRUE(edit::delete_row_range(file, index, st, c.first, c.last));
    EXPECT_EQ(class_two_subjects(), c.left);
    EXPECT_EQ(disk_bytes().size(), (15u - (3 - c.left.size())) * 340);
    EXPECT_EQ(index.record_count, 13 - static_cast<int>(3 - c.left.size()));
    expect_sound();
  }
}

TEST_F(RangeDeleteTest, AnAnchorRowAloneDeletesNothingButStillCompacts) {
  const edit::ListingState st = listing_of(2);
  EXPECT_TRUE(edit::delete_row_range(file, index, st, 3, 0));
  const auto recs = disk_records();
  ASSERT_EQ(recs.size(), 15u);
  for (std::size_t n = 0; n < recs.size(); ++n) EXPECT_EQ(recs[n].next, static_cast<std::int32_t>(n + 1));
  EXPECT_EQ(recs[3].subject.view(), "a");  // class 2's cards now follow its start record
  EXPECT_EQ(class_two_subjects(), (std::vector<std::string>{"a", "b", "c"}));
  expect_sound();
}

TEST_F(RangeDeleteTest, NothingHappensWithoutACardToDelete) {
  const std::string before = disk_bytes();
  edit::ListingState only_start = listing_of(5);  // class 5 holds its start record alone
  only_start.row_records[2] = 11;                 // a stale row of an earlier listing
  EXPECT_FALSE(edit::delete_row_range(file, index, only_start, 2, 2));
  only_start.row_count = 2;
  EXPECT_FALSE(edit::delete_row_range(file, index, only_start, 1, 2));  // class 5 keeps its first card
  const edit::ListingState st = listing_of(2);
  EXPECT_FALSE(edit::delete_row_range(file, index, st, 5, 6));  // past the listing
  EXPECT_EQ(disk_bytes(), before);
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace edit_test

// The entry dialog's record logic.
#include <gtest/gtest.h>

#include "edit/entry_record.h"
#include "edit_fixture.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace edit_test {
namespace {

using edit::EntryMode;

// The result keeps the text before the number, writes the number plus one and a closing bracket,
// and drops whatever followed, so a trailing "について" is lost.
TEST(CountOnSubject, CountsTheNumberAfterSonoOnByOne) {
  struct Case {
    std::string subject;
    std::string want;
  };
  const Case cases[] = {
      {sj("(その1)について"), sj("(その2)")},
      {sj("(その9)"), sj("(その10)")},
      {sj("(その12)です"), sj("(その13)")},
      {sj("例題(その1)"), sj("例題(その2)")},
      {sj("(その 5)"), sj("(その6)")},        // a leading space is skipped
      {sj("(その)"), sj("(その1)")},           // no digits read as 0
      {sj("(その"), sj("(その1)")},            // nothing after the mark
      {sj("(その123)"), sj("(その13)")},       // only two bytes are read
      {sj("(その1)と(その5)"), sj("(その2)")},  // the first mark counts
      {sj("その1"), sj("その1")},              // no mark: copied unchanged
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(edit::count_on_subject(c.subject), c.want) << text::to_utf8(c.subject);
  // The result is cut to the subject's 128 bytes.
  const std::string near_full = std::string(122, 'x') + sj("(その99)");
  // The 122 x's and the five Shift-JIS bytes of the mark make 127, so of the new number 100 only
  // its first digit fits within 128.
  EXPECT_EQ(edit::count_on_subject(near_full), std::string(122, 'x') + sj("(その") + "1");
}

// The item counts from 0 for "a", so 3 gives "d" and 25 gives "z". The letter replaces the key's
// first character, the result is cut to six bytes, and -1 (nothing picked) leaves the key as it
// was.
TEST(TitleKeyAfterPick, PutsThePickedLetterFirst) {
  struct Case {
    int item;
    const char* edit4;
    const char* want;
  };
  const Case cases[] = {
      {3, "b123", "d123"}, {3, "x", "d"},         {3, "", "d"},          {0, "abcdefghij", "abcdef"},
      {25, "q1", "z1"},    {-1, "b123", "b123"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit::title_key_after_pick(c.item, c.edit4), c.want) << c.item << c.edit4;
}

// title_names is filled from index 1, so "b" reads entry 2 and "z" entry 26. Upper case, a digit,
// a leading space or an empty key gives no title.
TEST(TitleOfKey, OnlyALowerCaseFirstLetterNamesATitle) {
  defs::Definitions d;
  for (int i = 1; i <= defs::kTitleCount; ++i) d.title_names[static_cast<std::size_t>(i)] = "title" + std::to_string(i);
  EXPECT_EQ(edit::title_of_key("b123", d), "title2");
  EXPECT_EQ(edit::title_of_key("z", d), "title26");
  for (const char* none : {"B123", "1abc", " b", ""}) EXPECT_EQ(edit::title_of_key(none, d), "") << none;
}

TEST(CommitEntry, PickedItemsDecideClassAndAttribute) {
  struct Case {
    int class_item, attr_item;
    int want_code;
  };
  // A code is the class times ten plus the attribute, and both items count from 0. Starting from
  // 32, class item 4 gives 52 and attribute item 0 gives 31; -1 keeps that part. Item 99 is class
  // 100, hence 1003.
  const Case cases[] = {{-1, -1, 32}, {4, -1, 52}, {-1, 0, 31}, {99, 2, 1003}};
  for (const Case& c : cases) {
    store::QuizRecord rec;
    rec.kind = store::kDeleted;
    rec.code = 32;
    // The links must survive a commit, or editing a card would break the chain.
    rec.next = 7;
    rec.spare_link = 5;
    edit::commit_entry(rec, c.class_item, c.attr_item, "note", "key", "subject", "body");
    EXPECT_EQ(rec.code, c.want_code);
    EXPECT_EQ(rec.kind, store::kCard);
    EXPECT_EQ(rec.next, 7);
    EXPECT_EQ(rec.spare_link, 5);
  }
}

TEST(CommitEntry, TextsAreCutToTheirFieldsByBytes) {
  store::QuizRecord rec;
  rec.blank_texts();
  rec.code = 11;
  const std::string long_subject = sj("あ") + std::string(127, 's');  // 129 bytes
  edit::commit_entry(rec, -1, -1, "0123456789AB", "abcdefghijklmnopqrst", long_subject, std::string(200, 'b'));
  EXPECT_EQ(rec.note.view(), "0123456789");
  EXPECT_EQ(rec.title_key.view(), "abcdef");
  EXPECT_EQ(rec.subject.view(), long_subject.substr(0, 128));
  EXPECT_EQ(rec.body.view(), std::string(175, 'b'));
  // A second commit over the full fields shows that shorter texts replace the old ones entirely,
  // and that a line break inside a subject is kept.
  edit::commit_entry(rec, -1, -1, "", "", "a\r\nb", "");
  EXPECT_EQ(rec.note.view(), "");
  EXPECT_EQ(rec.subject.view(), "a\r\nb");
}

TEST(EntryDialog, HeadingAndTargetFollowTheMode) {
  EXPECT_EQ(edit::entry_heading(EntryMode::Modify), sj("編集できます:"));
  EXPECT_EQ(edit::entry_heading(EntryMode::Add), sj("このクラスの最後に追加されます:"));
  EXPECT_EQ(edit::entry_heading(EntryMode::Insert), sj("選択した行に挿入されます:"));

  edit::ListingState st;
  st.row_count = 2;
  st.row_records[1] = 4;
  st.row_records[2] = 9;
  st.row_records[3] = 5;  // left from an earlier listing
  st.selected_row = 2;
  store::ChainIndex index;
  index.record_count = 12;
  EXPECT_EQ(edit::entry_target(EntryMode::Modify, st, index), 9);
  EXPECT_EQ(edit::entry_target(EntryMode::Add, st, index), 12);
  EXPECT_EQ(edit::entry_target(EntryMode::Insert, st, index), 12);
  // Row 3 lies past row_count, so its leftover record 5 must not be offered for editing.
  st.selected_row = 3;
  EXPECT_EQ(edit::entry_target(EntryMode::Modify, st, index), -1);
}

}  // namespace
}  // namespace edit_test

/*
 * Checks how a search row is turned into display text and a caption for its hidden columns. The
 * caption tests call the formatter directly with records built in memory. The fixture instead
 * writes real cards to a file, maps listing rows to record numbers and reads rows back through the
 * shared record buffer. Continuation rows are joined by following a fixed sequence of labels, so
 * the label table's order decides what the joined text holds.
 */
#include "search/record_display.h"

#include <gtest/gtest.h>

#include "search_files.h"
#include "text/cp932.h"

namespace {

using search::ColumnFlags;
using search_test::Card;
using text::sj;

// The code packs class and attribute as class * 10 + attribute, so 21 is class 2, attribute 1 and
// 1011 is class 101, attribute 1.
store::QuizRecord card(int code, const char* title_key, const char* note) {
  store::QuizRecord r;
  r.blank_texts();
  r.code = static_cast<std::int16_t>(code);
  r.title_key.assign(title_key);
  r.note.assign(note);
  return r;
}

// Takes the columns to hide and stores the opposite, because ColumnFlags says what is shown while
// the caption lists what is not.
ColumnFlags hidden(bool cls, bool attr, bool title, bool note) {
  ColumnFlags f;
  f.show_class = !cls;
  f.show_attribute = !attr;
  f.show_title = !title;
  f.show_note = !note;
  return f;
}

TEST(DisplayCaption, HiddenColumnsInOrder) {
  defs::Definitions defs;
  defs.class_names[2] = "Tools";
  defs.attr_names = {"", "Memo", "Q", "A"};
  defs.title_names[2] = "Tokyo";
  struct Case {
    store::QuizRecord rec;
    ColumnFlags flags;
    std::string caption;
  };
  // With all four hidden, code 21 gives class 2 "(Tools)" and attribute 1 "Memo ", key "b1" picks
  // title 2 by its letter b as "Tokyo ", and the note closes the caption. A class without a name,
  // such as 101, still leaves its brackets.
  const Case cases[] = {
      {card(21, "b1", "n"), hidden(true, true, false, false), "(Tools)Memo "},
      {card(21, "b1", "n"), hidden(false, false, false, false), ""},
      {card(21, "b1", "n"), hidden(true, true, true, true), "(Tools)Memo Tokyo n"},
      {card(21, "1b", "n"), hidden(false, false, true, false), ""},  // a digit first: no title
      {card(21, "B1", "n"), hidden(false, false, true, false), ""},
      {card(25, "b1", "n"), hidden(false, true, false, false), "Memo "},  // attribute 5 shown as 1
      {card(1011, "b1", "n"), hidden(true, false, false, false), "()"},
      {card(21, "b1", "note"), hidden(false, false, false, true), "note"},
  };
  for (const auto& c : cases) EXPECT_EQ(search::display_caption(c.rec, defs, c.flags), c.caption);

  // Attribute and title pieces are cut to 9 and 21 bytes with their blank.
  defs.attr_names[1] = "12345678";
  // Both names fill their piece exactly, 8 + 1 = 9 and 20 + 1 = 21 bytes, so they come out whole.
  defs.title_names[2] = std::string(20, 't');
  EXPECT_EQ(search::display_caption(card(21, "b", ""), defs, hidden(false, true, true, false)),
            "12345678 " + std::string(20, 't') + " ");
}

TEST(ContinuationLabels, ThirteenInOrder) {
  const auto& labels = search::continuation_labels();
  EXPECT_EQ(labels[0], sj("その1"));
  EXPECT_EQ(labels[9], sj("その10"));
  EXPECT_EQ(labels[10], sj("そのA"));
  EXPECT_EQ(labels[11], sj("そのB"));
  EXPECT_EQ(labels[12], sj("(その"));
}

class RecordDisplay : public search_test::SearchFiles {
 protected:
  search::SearchState state;
  ColumnFlags flags = hidden(false, false, false, false);
  std::vector<std::int32_t> row_records;
  int row_count = 0;

  // Lists the cards on rows 1.. in file order.
  void list(const std::vector<Card>& cards) {
    write_cards(cards);
    row_count = static_cast<int>(cards.size());
    // Rows count from 1, so entry 0 stays unused. Row r maps to record r because the header
    // occupies record 0.
    row_records.assign(5001, 0);
    for (int r = 1; r <= row_count; ++r) row_records[static_cast<std::size_t>(r)] = r;
  }
  std::string text_of(int row) {
    auto shown = search::read_record_display(file, defs, flags, state, row_records, row, row_count);
    return shown ? text::to_utf8(shown->text) : "(nothing)";
  }
};

TEST_F(RecordDisplay, ContinuationFollowsTheNextLabels) {
  struct Case {
    const char* what;
    std::vector<Card> cards;
    int row;
    const char* text;
  };
  // In the gap case, その2 in row 1 makes row 2 need その3, which it has, and row 3 need その4. Row 3
  // holds その5, so the text ends at "AB" and row 4 is not reached. A deleted row uses up its label
  // but adds no text.
  const Case cases[] = {
      {"no label", {{11, "abc", "A"}, {11, "その2", "B"}}, 1, "A"},
      {"a gap in the labels ends it",
       {{11, "x その2", "A"}, {11, "その3", "B"}, {11, "その5", "C"}, {11, "その4", "D"}},
       1,
       "AB"},
      {"A, B and (", {{11, "そのA", "A"}, {11, "そのB", "B"}, {11, "(その", "C"}, {11, "(その", "D"}}, 1, "ABC"},
      {"at most four rows",
       {{11, "その1", "A"},
        {11, "その2", "B"},
        {11, "その3", "C"},
        {11, "その4", "D"},
        {11, "その5", "E"},
        {11, "その6", "F"}},
       1,
       "ABCDE"},
      {"not beyond the last row", {{11, "その1", "A"}, {11, "その2", "B"}, {11, "その3", "C"}}, 2, "BC"},
      {"その1 is found in その10", {{11, "その10", "A"}, {11, "その2", "B"}, {11, "その11", "C"}}, 1, "AB"},
      {"a deleted row counts",
       {{11, "その1", "A"}, Card{11, "その2", "X"}.deleted(), {11, "その3", "C"}, {11, "その4", "D"}},
       1,
       "ACD"},
      {"a deleted row advances the label",
       {{11, "その1", "A"}, Card{11, "その2", "X"}.deleted(), {11, "その2", "C"}},
       1,
       "A"},
  };
  for (const auto& c : cases) {
    list(c.cards);
    EXPECT_EQ(text_of(c.row), c.text) << c.what;
  }
}

TEST_F(RecordDisplay, RowsOutsideTheListingShowNothing) {
  list({{11, "a", "A"}, {11, "b", "B"}});
  // Record 2 and its row entry still exist; the lowered count alone puts row 2 outside the
  // listing.
  row_count = 1;
  EXPECT_EQ(text_of(0), "(nothing)");
  EXPECT_EQ(text_of(2), "(nothing)");
  EXPECT_EQ(text_of(1), "A");
}

TEST_F(RecordDisplay, ReadsIntoTheRecordBufferWithFoldingAndCaption) {
  name_everything();
  flags = hidden(true, false, false, true);
  list({{21, "そのＡ", "first", "nt"}, {21, "そのB", "second"}});
  state.aimai = 1;
  state.wide_key = 1;  // left over from a walk with a full-width keyword
  auto shown = search::read_record_display(file, defs, flags, state, row_records, 1, row_count);
  ASSERT_TRUE(shown);
  // Reading the display must clear wide_key, or the full-width Ａ would not be folded to match the
  // label そのA.
  EXPECT_EQ(state.wide_key, 0);
  EXPECT_EQ(shown->caption, "(Class2)nt");
  EXPECT_EQ(shown->text, "firstsecond");
  // Continuation rows go through the same buffer, so it ends up holding the last row read, not the
  // row asked for.
  EXPECT_EQ(file.record_buffer.body.view(), "second");

  state.aimai = 0;  // without folding そのＡ is no label
  EXPECT_EQ(text_of(1), "first");
  EXPECT_EQ(file.record_buffer.body.view(), "first");
}

}  // namespace

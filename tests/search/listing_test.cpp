/*
 * Walks small card files along their chain of links and checks which records become rows, in which
 * order, and how the walk ends. Cards get record numbers from 1 in the order written, and the
 * expected lists are these numbers. Without a search text a listing is for one class and may jump
 * ahead through the index; with one it covers every class. Damage and failed reads leave the walk
 * as exceptions, so tests that need the rows found before the throw pass in their own vector.
 */
#include "search/listing.h"

#include <gtest/gtest.h>

#include "search_files.h"
#include "support/chain_stops.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace {

using search::file_read_quiz;
using search::ListedRow;
using search_test::Card;

class Listing : public search_test::SearchFiles {
 protected:
  // Both input and output of a walk: tests set the attributes and aimai here, and the walk leaves
  // its wide_key behind. Googletest builds a new fixture for each test, so changes last only to
  // the end of one test.
  search::SearchState state;

  std::vector<ListedRow> list(int current_class, search::SearchTexts texts = {}) {
    return file_read_quiz(file, index, defs, state, texts, current_class);
  }
  static std::vector<std::int32_t> records(const std::vector<ListedRow>& rows) {
    std::vector<std::int32_t> r;
    for (const auto& row : rows) r.push_back(row.record);
    return r;
  }
};

TEST_F(Listing, ClassListingTakesTheCheckedAttributesOfTheClassInChainOrder) {
  name_everything();
  write_cards({{11, "one"}, {21, "two-a"}, {23, "two-c"}, {22, "two-b"}, {31, "three"}});
  // A code is the class times ten plus the attribute. With attribute 2 off, 22 (record 4) drops
  // out while 21 and 23 stay. The first cell counts rows, not records, so record 3 shows 2.
  state.search_attr2 = 0;
  const auto rows = list(2);
  EXPECT_EQ(records(rows), (std::vector<std::int32_t>{2, 3}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells, (std::array<std::string, 6>{"   1", "Class2", "Q", "", text::spaces(10), "two-a"}));
  EXPECT_EQ(rows[1].cells[0], "   2");
  EXPECT_EQ(rows[1].cells[2], "Memo");
  EXPECT_TRUE(host.messages.empty());

  state.search_attr1 = state.search_attr3 = 0;
  EXPECT_TRUE(list(2).empty());
}

TEST_F(Listing, NewFileListsItsStartRecord) {
  store::write_new_data_file(file, dir.file("QA.QAF"));
  store::file_read_all(file, index);
  for (int c : {1, 2, 10}) {
    const auto rows = list(c);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record, c);
    EXPECT_EQ(rows[0].cells[5], text::sj("ｽﾀｰﾄ"));
  }
  EXPECT_TRUE(list(11).empty());
  EXPECT_TRUE(list(0).empty());
  EXPECT_TRUE(host.messages.empty());  // a class without cards walks the chain once more, silently
}

TEST_F(Listing, ShortcutJumpsOnceToTheFirstCardOfTheClass) {
  // Class 3 has records 2, 4 and 5. Jumping to 4 loses record 2, and going on from there gives 4
  // and 5.
  write_cards({{11, "a"}, {31, "b"}, {21, "c"}, {31, "d"}, {31, "e"}});
  // The jump trusts the index: a first card further on hides the class's cards before it.
  index.class_first[3] = 4;
  EXPECT_EQ(records(list(3)), (std::vector<std::int32_t>{4, 5}));
  // With a search text there is no jump.
  EXPECT_EQ(records(list(3, {"b", "", ""})), (std::vector<std::int32_t>{2}));
  // Class 1 takes the chain as it comes.
  index.class_first[1] = 5;
  EXPECT_EQ(records(list(1)), (std::vector<std::int32_t>{1}));
}

TEST_F(Listing, OutOfOrderCardOfAClassWithoutFirstCardIsFoundOnce) {
  write_cards({{11, "a"}, {31, "b"}, {21, "c"}});
  // Class 2's only card lies behind one of class 3 and the index has no first card for it. Without
  // this premise the row could come from a jump instead of the plain walk.
  ASSERT_EQ(index.class_first[2], 0);
  EXPECT_EQ(records(list(2)), (std::vector<std::int32_t>{3}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Listing, FirstCardBehindTheHeaderIsNotListedTwice) {
  // Class 1 has no cards: the first card behind the header is class 2's first card.
  write_cards({{21, "a"}, {21, "b"}, {31, "c"}});
  EXPECT_EQ(records(list(2)), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(Listing, DeletedRecordsAreSkippedAndFollowed) {
  // A deleted record still carries the link to the next one: record 3 is reached only through the
  // deleted record 2. The text search must pass over them too, though both contain the text looked
  // for.
  write_cards({{11, "a"}, Card{11, "gone"}.deleted(), {11, "b"}, Card{21, "gone"}.deleted()});
  EXPECT_EQ(records(list(1)), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(records(list(2, {"gone", "", ""})), std::vector<std::int32_t>{});
}

TEST_F(Listing, StopsAtFiveThousandRows) {
  std::vector<Card> cards(5003, Card(21, "x"));
  write_cards(cards);
  const auto rows = list(2);
  ASSERT_EQ(rows.size(), 5000u);
  EXPECT_EQ(rows.back().record, 5000);
  EXPECT_EQ(rows.back().cells[0], "5000");
  EXPECT_EQ(file.record_buffer.subject.view().substr(0, 1), "x");
  EXPECT_EQ(file.position(), 5001);  // the walk read nothing after the 5000th card
}

TEST_F(Listing, KeywordSearchCoversEveryClassAndSetsWideKey) {
  write_cards({{11, "カメラ"}, {21, "ｶﾒﾗ"}, {31, "none"}});
  state.aimai = 1;
  // The current class 1 plays no part, as record 2 is of class 2. Folding turns the full-width
  // text of record 1 into the half-width keyword, so both match.
  EXPECT_EQ(records(list(1, {text::sj("ｶﾒﾗ"), "", ""})), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(state.wide_key, 0);
  // One double-byte character in any of the three texts is enough to set wide_key for the whole
  // walk, here the third text while the first is plain ASCII.
  EXPECT_EQ(records(list(1, {"x", "", text::sj("漢")})), std::vector<std::int32_t>{});
  EXPECT_EQ(state.wide_key, 1);
}

TEST_F(Listing, RowCells) {
  name_everything();
  defs.title_names[2] = "Tokyo";
  store::QuizRecord r;
  r.blank_texts();
  // Code 1011 is class 101, which gets no name, and attribute 1, shown as Q. In the key b12 the
  // letter picks title 2 and the remaining 12 is appended to its name.
  r.code = 1011;
  r.title_key.assign("b12");
  r.note.assign("note");
  r.subject.assign("subj");
  EXPECT_EQ(search::row_cells(r, 7, defs), (std::array<std::string, 6>{"   7", "", "Q", "Tokyo12", "note", "subj"}));
  // Code 5 gives class 0 and attribute 5, and neither has a name to show.
  r.code = 5;
  r.title_key.assign("B12");
  EXPECT_EQ(search::row_cells(r, 1234, defs), (std::array<std::string, 6>{"1234", "", "", "", "note", "subj"}));
  r.code = 1001;
  r.title_key.assign("1ab");
  const auto cells = search::row_cells(r, 1, defs);
  EXPECT_EQ(cells[1], defs.class_names[100]);
  EXPECT_EQ(cells[3], "");
}

TEST_F(Listing, DamagedChainEndsTheWalkWithTheDamageMessage) {
  struct Damage {
    const char* what;
    std::vector<Card> cards;
    std::vector<std::int32_t> listed;
    const char* caption;
  };
  // The caption is the record number padded to four places: the record holding the bad link or,
  // for the loop, the one due next. Reads 1, 2, 1, 2, 1 use up the five, which leaves 2.
  const Damage cases[] = {
      {"linked to itself", {{11, "a"}, Card{11, "b"}.linked_to(2), {11, "c"}}, {1, 2}, "   2"},
      {"link outside the file", {{11, "a"}, Card{11, "b"}.linked_to(40), {11, "c"}}, {1, 2}, "   2"},
      {"negative link", {Card{11, "a"}.linked_to(-5)}, {1}, "   1"},
      // Five records: the walk gives up after five reads, at the record it would read next.
      {"a loop of two", {{11, "a"}, Card{11, "b"}.linked_to(1), {11, "c"}}, {1, 2, 1, 2, 1}, "   2"},
  };
  for (const auto& c : cases) {
    write_cards(c.cards);
    std::vector<ListedRow> rows;
    // The rows go into a vector outside the lambda because a returned list would be lost with the
    // throw. The message travels in the stop itself, so the host must have shown none.
    const auto stop = testing_support::stop_of([&] { file_read_quiz_into(rows, file, index, defs, state, {}, 1); });
    // The rows before the damage are listed; the stop is thrown after them.
    EXPECT_EQ(records(rows), c.listed) << c.what;
    ASSERT_TRUE(stop) << c.what;
    EXPECT_EQ(stop->message().text, text::sj("ﾃﾞｰﾀ保管が異常です。終了します")) << c.what;
    EXPECT_EQ(stop->message().caption, c.caption) << c.what;
    EXPECT_TRUE(host.messages.empty()) << c.what;
  }
}

TEST_F(Listing, FileErrorsEndTheListing) {
  write_cards({{11, "a"}});
  file.f_close();
  try {
    list(1);
    FAIL() << "no error";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kFileNotOpen);
  }

  os::FaultFileLayer faults(os::posix_file_layer());
  store::DataFile faulty(faults, host);
  faulty.quiz_open();
  // Set only after the file is open, so that the failure hits the walk and not the opening.
  faults.fail(os::FileOp::Read, 1, 1005, true);
  try {
    file_read_quiz(faulty, index, defs, state, {}, 1);
    FAIL() << "no error";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), 1005);
  }
  EXPECT_EQ(host.retry_texts.size(), 1u);  // the read was offered once more and given up
}

// The listing ends by itself at 5000 rows, so the error is seen only if the second read comes
// before that.
TEST_F(Listing, RowsFoundBeforeAFailedReadAreKept) {
  // Records are read in blocks: the second read of the file is well inside the walk.
  write_cards(std::vector<Card>(12000, Card(11, "x")));
  file.f_close();
  os::FaultFileLayer faults(os::posix_file_layer());
  store::DataFile faulty(faults, host);
  faulty.quiz_open();
  faults.fail(os::FileOp::Read, 2, 1005);
  std::vector<ListedRow> rows;
  try {
    search::file_read_quiz_into(rows, faulty, index, defs, state, {}, 1);
    FAIL() << "no error";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), 1005);
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.size(), 12000u);
  // Every card is of class 1, so row n must be record n: a last record equal to the row count
  // means none was lost or listed twice before the failure.
  EXPECT_EQ(rows.back().record, static_cast<std::int32_t>(rows.size()));
}

}  // namespace

/*
 * Checks the walk that builds the class index from a data file's record chain, and the separate
 * check that counts what is wrong in such a file. The tests alter the records of a new file in
 * memory, open them and compare the index, the counts or the stop that was raised. The walk starts
 * at the header, record 0, and follows each next link to the end marker. Damage raises a stop that
 * the test catches, while a file that is not open is a return value for the walk and an exception
 * for the check.
 */
#include "store/chain_index.h"

#include <gtest/gtest.h>

#include "record_files.h"
#include "support/chain_stops.h"
#include "os/io_result.h"
#include "text/sjis.h"

namespace {

using namespace store_test;
using store::WalkResult;

const std::string kDamage = text::sj("ﾃﾞｰﾀ保管が異常です。終了します");

// A new file has twelve records: the header at 0, one card for each class 1 to 10 at the record of
// the same number, and the end marker at 11.
TEST_F(StoreTest, WalkOfANewFile) {
  open_records(new_file_records());
  EXPECT_EQ(store::file_read_all(file, index), WalkResult::Loaded);
  // Neither the header nor the end marker is counted.
  EXPECT_EQ(index.record_count, 10);
  EXPECT_EQ(index.last_chain_record, 10);
  EXPECT_EQ(index.class_first[0], 0);
  EXPECT_EQ(index.class_last[0], 0);
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(index.class_first[c], c) << c;
  // 0 means the class has no first card; record 0 is the header, so it cannot be mistaken for one.
  for (int c = 11; c <= 101; ++c) EXPECT_EQ(index.class_first[c], 0) << c;
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(index.class_last[c], c) << c;
  EXPECT_EQ(index.class_last[10], 11);  // the end marker counts with class 10
  // An empty class takes the last record of the class below it, so 11 is carried up from class 10.
  // This filling ends at class 99; entry 100 stays 0.
  for (int c = 11; c <= 99; ++c) EXPECT_EQ(index.class_last[c], 11) << c;
  EXPECT_EQ(index.class_last[100], 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(file.data_file_open);
}

TEST_F(StoreTest, WalkFollowsTheChainNotTheFileOrder) {
  // One card added to class 1 of a new file: it is record 11, the end marker record 12.
  std::vector<store::QuizRecord> rs = new_file_records();
  // The chain becomes 0, 1, 11, 2, 3 and so on to 10, then 12. Code 12 is class 1, attribute 2,
  // and the card takes the place of the old end marker.
  rs[1].next = 11;
  rs[10].next = 12;
  rs[11] = card(12, 2);
  rs.push_back(end_marker(12));
  open_records(rs);
  EXPECT_EQ(store::file_read_all(file, index), WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 11);
  // This is the last card met along the chain, not the highest card number, which is 11.
  EXPECT_EQ(index.last_chain_record, 10);
  EXPECT_EQ(index.class_first[1], 1);
  EXPECT_EQ(index.class_last[1], 11);
  EXPECT_EQ(index.class_first[2], 2);
  EXPECT_EQ(index.class_last[10], 12);
  EXPECT_EQ(index.class_last[50], 12);
}

TEST_F(StoreTest, WalkOfAChainOfOnlyTheEndMarker) {
  open_records({header(), end_marker(1)});
  EXPECT_EQ(store::file_read_all(file, index), WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 0);
  EXPECT_EQ(index.last_chain_record, 0);
  // With no card before it, the end marker counts with class 0, and its number 1 is then carried
  // up through class 99.
  EXPECT_EQ(index.class_last[0], 1);
  EXPECT_EQ(index.class_last[1], 1);
  EXPECT_EQ(index.class_last[99], 1);
  EXPECT_EQ(index.class_first[1], 0);
}

TEST_F(StoreTest, ForeignHeaderIsReportedAndTheFileClosed) {
  for (int kind : {0, 5, 255}) {
    std::vector<store::QuizRecord> rs = new_file_records();
    rs[0].kind = static_cast<std::uint8_t>(kind);
    open_records(rs);
    // The stale count must be gone after the stop: the index is reset even when the header is
    // rejected.
    index.record_count = 77;  // left from an earlier walk
    const auto stop = testing_support::stop_of([&] { store::file_read_all(file, index); });
    ASSERT_TRUE(stop) << kind;
    EXPECT_EQ(stop->kind(), store::StopKind::ForeignFile);
    EXPECT_EQ(stop->message().text, text::sj("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します"));
    EXPECT_EQ(stop->message().caption, text::sj("警告"));
    EXPECT_TRUE(host.messages.empty());  // the front ends show it
    EXPECT_FALSE(file.data_file_open);
    EXPECT_FALSE(file.handle_open());
    EXPECT_EQ(index.record_count, 0);
    EXPECT_EQ(index.class_first[1], 0);
  }
}

// The walk accepts the whole range of known kinds for record 0, not just the header kind.
TEST_F(StoreTest, HeaderKindsOneToFourAreAccepted) {
  for (int kind : {1, 2, 3, 4}) {
    std::vector<store::QuizRecord> rs = new_file_records();
    rs[0].kind = static_cast<std::uint8_t>(kind);
    open_records(rs);
    EXPECT_EQ(store::file_read_all(file, index), WalkResult::Loaded) << kind;
  }
}

// Unlike a rejected header, a missing file is noticed before the index is reset, so the old values
// survive.
TEST_F(StoreTest, NoOpenFileLeavesTheIndexAlone) {
  index.record_count = 5;
  index.class_first[3] = 9;
  EXPECT_EQ(store::file_read_all(file, index), WalkResult::NotOpen);
  EXPECT_EQ(index.record_count, 5);
  EXPECT_EQ(index.class_first[3], 9);
}

// 0 -> 1 (class 1) -> 2 (class 5) -> 3 (class 3) -> 4 (class 5) -> 5 end marker.
std::vector<store::QuizRecord> class_three_between_fives() {
  // Codes 51 and 52 are class 5 and 31 is class 3, so the chain steps down once, from record 2 to
  // record 3.
  return {header(), card(11, 2), card(51, 3), card(31, 4), card(52, 5), end_marker(5)};
}

TEST_F(StoreTest, CardOutOfClassOrderUpdatesOnlyItsLast) {
  open_records(class_three_between_fives());
  EXPECT_EQ(store::file_read_all(file, index), WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 4);
  EXPECT_EQ(index.last_chain_record, 4);
  // Class 5 has already been met when the class 3 card arrives, so that card no longer counts as a
  // first. Its last is still recorded, and class 4 is filled from it.
  EXPECT_EQ(index.class_first[3], 0);
  EXPECT_EQ(index.class_last[3], 3);
  EXPECT_EQ(index.class_first[5], 2);
  // Record 4 is the last card of class 5, but the end marker at 5 counts with the class before it.
  EXPECT_EQ(index.class_last[5], 5);
  EXPECT_EQ(index.class_last[2], 1);
  EXPECT_EQ(index.class_last[4], 3);  // filled from class 3
  EXPECT_EQ(index.class_last[6], 5);

  const store::CheckCounts counts = store::check_data_file(file);
  // Only the step from class 5 down to class 3 is an error; going up again to class 5 is in order.
  EXPECT_EQ(counts.order_errors, 1);
  EXPECT_EQ(counts.physical, 6);
  EXPECT_EQ(counts.chain_length, 6);
  EXPECT_EQ(counts.unknown, 0);
}

TEST_F(StoreTest, ClassAboveOneHundredIsPassedOver) {
  // 0 -> 1 (class 1) -> 2 (code 1011, class 101) -> 3 (class 2) -> 4 end marker.
  open_records({header(), card(11, 2), card(1011, 3), card(21, 4), end_marker(4)});
  EXPECT_EQ(store::file_read_all(file, index), WalkResult::Loaded);
  // Three cards are in the chain, but the one of class 101 is left out of the count. Its link is
  // still followed, so record 3 is reached.
  EXPECT_EQ(index.record_count, 2);
  EXPECT_EQ(index.last_chain_record, 3);
  EXPECT_EQ(index.class_first[101], 0);
  for (int c = 0; c <= 100; ++c) EXPECT_NE(index.class_last[c], 2) << c;
  EXPECT_EQ(index.class_last[1], 1);
  EXPECT_EQ(index.class_first[2], 3);
  EXPECT_EQ(index.class_last[2], 4);
  EXPECT_EQ(store::check_data_file(file).unknown, 1);
}

TEST_F(StoreTest, SelfLinkedRecordStopsTheWalk) {
  std::vector<store::QuizRecord> rs = new_file_records();
  // Record 7 leads to itself. It is entered in the index before its link is judged, which is why
  // the count below is 7 and not 6.
  rs[7].next = 7;
  open_records(rs);
  const auto stop = testing_support::stop_of([&] { store::file_read_all(file, index); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind(), store::StopKind::Damage);
  EXPECT_EQ(stop->message().text, kDamage);
  // The caption is the number of the offending record, right-aligned in four columns.
  EXPECT_EQ(stop->message().caption, "   7");
  EXPECT_TRUE(host.messages.empty());
  // What was gathered so far stays; the empty classes are not filled in; the file stays open.
  EXPECT_EQ(index.record_count, 7);
  EXPECT_EQ(index.class_first[7], 7);
  EXPECT_EQ(index.class_last[7], 7);
  // Empty classes are filled once the walk has finished, so a walk that stops early leaves them at
  // 0.
  EXPECT_EQ(index.class_first[8], 0);
  EXPECT_EQ(index.class_last[8], 0);
  EXPECT_TRUE(file.data_file_open);
}

TEST_F(StoreTest, LongerCycleEndsAsDamageInsteadOfLooping) {
  std::vector<store::QuizRecord> rs = new_file_records();
  rs[5].next = 3;  // 3 -> 4 -> 5 -> 3 ...
  open_records(rs);
  const auto stop = testing_support::stop_of([&] { store::file_read_all(file, index); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->message().text, kDamage);
  const std::string caption = stop->message().caption;
  // No single link in the cycle is wrong by itself, so the test accepts whichever of its three
  // records is named.
  EXPECT_TRUE(caption == "   3" || caption == "   4" || caption == "   5") << caption;
  EXPECT_TRUE(file.data_file_open);

  // The check walks the same chain and ends too.
  const store::CheckCounts counts = store::check_data_file(file);
  EXPECT_EQ(counts.physical, 12);
  // The check's chain pass may not count more records than the file holds, which is what bounds it
  // on a cycle.
  EXPECT_LE(counts.chain_length, 12);
}

TEST_F(StoreTest, LinkOutsideTheFileIsDamage) {
  struct Case {
    int record, next;
  };
  // The file holds records 0 to 11, so 12 is the first number past the end. The cases also cover a
  // far link, a negative one and a bad link in the header itself.
  for (const Case c : {Case{4, 99}, Case{4, 12}, Case{4, -1}, Case{0, 40}}) {
    std::vector<store::QuizRecord> rs = new_file_records();
    rs[static_cast<std::size_t>(c.record)].next = c.next;
    open_records(rs);
    host.retries = {true, true, true};  // a read past the end would be retried: it must not come to that
    const auto stop = testing_support::stop_of([&] { store::file_read_all(file, index); });
    ASSERT_TRUE(stop) << c.record << " -> " << c.next;
    EXPECT_EQ(stop->kind(), store::StopKind::Damage);
    // Told with the record that holds the bad link, as a record linked to itself is.
    EXPECT_EQ(stop->record(), c.record);
    EXPECT_TRUE(host.retry_texts.empty());
    // Records 1 to 4 are counted before the link of record 4 is refused; a bad link in the header
    // leaves the count at 0.
    EXPECT_EQ(index.record_count, c.record);
    EXPECT_TRUE(file.data_file_open);
  }
}

TEST_F(StoreTest, PhysicallyLastRecordEndsTheWalkWithoutAnEndMarker) {
  std::vector<store::QuizRecord> rs = new_file_records();
  // Link 12 lies outside the file, yet it is no damage here: record 11 is the last one on disk, so
  // the walk ends on it without following the link.
  rs[11] = card(101, 12);  // the end marker overwritten by a card
  open_records(rs);
  EXPECT_EQ(store::file_read_all(file, index), WalkResult::Loaded);
  EXPECT_EQ(index.record_count, 11);
  EXPECT_EQ(index.class_last[10], 11);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(StoreTest, CheckOfANewFile) {
  open_records(new_file_records());
  const store::CheckCounts counts = store::check_data_file(file);
  // Both figures include the header and the end marker: 1 + 10 + 1 = 12.
  EXPECT_EQ(counts.physical, 12);
  EXPECT_EQ(counts.chain_length, 12);
  EXPECT_EQ(counts.order_errors, 0);
  EXPECT_EQ(counts.unknown, 0);
  const std::array<std::string, 4> texts = store::check_texts(counts);
  // The counts are right-aligned in six columns after the colon, so 12 follows four blanks and 0
  // follows five.
  EXPECT_EQ(texts[0], text::sj("データファイルは存在しています。件数:    12"));
  EXPECT_EQ(texts[1], text::sj("データファイルの読みとりに成功しました。件数:    12"));
  EXPECT_EQ(texts[2], text::sj("読みとり順位エラー件数:     0"));
  EXPECT_EQ(texts[3], text::sj("不明なデータ件数:     0"));
  EXPECT_EQ(store::check_caption(), text::sj("データファイルのチェック"));
  // The check only reads.
  EXPECT_EQ(testing_support::read_file("QA.QAF"), file_bytes(new_file_records()));
}

TEST_F(StoreTest, CheckCountsUnknownRecords) {
  struct Case {
    const char* name;
    int kind, code, next;
    int unknown;
  };
  // Record 5 normally leads to 6, and each row alters one thing about it. Kinds 1 to 4, classes 1
  // to 100 and links above 0 are known. Attributes are not judged, so codes 50 and 54 pass, and a
  // record of the end marker's kind may have code 0.
  const Case cases[] = {
      {"kind 0", 0, 51, 6, 1},        {"kind 5", 5, 51, 6, 1},        {"class 0", 2, 5, 6, 1},
      {"class 101", 2, 1011, 6, 1},   {"attribute 0", 2, 50, 6, 0},   {"attribute 4", 2, 54, 6, 0},
      {"negative link", 2, 51, -3, 1}, {"link to 0", 2, 51, 0, 1},    {"class 100", 2, 1003, 6, 0},
      {"deleted mark", 4, 51, 6, 0},  {"end marker kind", 3, 0, 6, 0},
  };
  for (const Case& c : cases) {
    std::vector<store::QuizRecord> rs = new_file_records();
    rs[5].kind = static_cast<std::uint8_t>(c.kind);
    rs[5].code = static_cast<std::int16_t>(c.code);
    rs[5].next = c.next;
    open_records(rs);
    EXPECT_EQ(store::check_data_file(file).unknown, c.unknown) << c.name;
  }
}

TEST_F(StoreTest, ChainPassStopsAtTheEndMarker) {
  std::vector<store::QuizRecord> rs = new_file_records();
  rs[4] = end_marker(4);  // the chain ends early at record 4
  // The link leads on to a real record, so only the kind of record 4 can end the chain pass.
  // Records 0 to 4 make a length of 5, while the physical count still covers all 12.
  rs[4].next = 5;
  open_records(rs);
  const store::CheckCounts counts = store::check_data_file(file);
  EXPECT_EQ(counts.physical, 12);
  EXPECT_EQ(counts.chain_length, 5);
}

TEST_F(StoreTest, CheckWithoutAnOpenFileFailsAtOnce) {
  try {
    store::check_data_file(file);
    // Reached only if no exception came; without it the test would pass when the check quietly
    // returned counts.
    FAIL() << "checked a file that is not open";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kFileNotOpen);
  }
}

}  // namespace

// Compaction through a temporary file: chain order, no marked records, the old file kept whole
// whenever the copy cannot be finished.
#include <gtest/gtest.h>

#include <functional>

#include "edit/new_card.h"
#include "edit_fixture.h"
#include "store/compaction.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "os/path_rule.h"
#include "text/sjis.h"

namespace edit_test {
namespace {

using store::QuizRecord;
using testing_support::file_exists;

class CompactionTest : public EditFixture {
 protected:
  // The 13-record file of one card added to class 1 (chain 0, 1, 11, 2, ..., 10, 12),
  // with saved column widths and a reserved field in the header.
  void SetUp() override {
    EditFixture::SetUp();
    change_record(0, [this](QuizRecord& r) {
      r.subject.assign(widths);
      r.note.assign(reserved);
    });
    // Record 11, the old end marker, becomes the second card of class 1. It stands out of chain
    // order, which gives compaction something to reorder even when no card is marked.
    edit::ListingState st = listing_of(1);
    ASSERT_TRUE(edit::append_step(file, index, st));
    change_record(11, [](QuizRecord& r) { r.subject.assign("added"); });
  }

  // In a compacted file record n links to n + 1, in spare_link as well, and the end marker links
  // one past the last record. The header must come through with its subject and note unchanged.
  void expect_compact(const std::vector<QuizRecord>& recs) {
    for (std::size_t n = 0; n < recs.size(); ++n) {
      EXPECT_EQ(recs[n].next, static_cast<std::int32_t>(n + 1)) << "record " << n;
      EXPECT_EQ(recs[n].spare_link, static_cast<std::int32_t>(n + 1)) << "record " << n;
    }
    EXPECT_EQ(recs.front().kind, store::kHeader);
    EXPECT_EQ(recs.front().subject.view(), widths);
    EXPECT_EQ(recs.front().note.view(), reserved);
    EXPECT_EQ(recs.back().kind, store::kEndMarker);
  }

  // Six numbers of four characters and 104 spaces make the 128 characters of the subject field.
  const std::string widths = "  32   1  64   1   1 272" + text::spaces(104);
  const std::string reserved = "reserved10";
};

// Record 11 is the marked card, so 13 records become 12. The start of class 2 must then stand at
// record 2, where the added card would be if its mark were passed over.
TEST_F(CompactionTest, MarkedCardsAreLeftOutAndTheRestRenumbered) {
  change_record(11, [](QuizRecord& r) { r.kind = store::kDeleted; });
  ASSERT_EQ(store::del_record(file).result, store::CompactResult::Done);

  const auto recs = disk_records();
  ASSERT_EQ(disk_bytes().size(), 12u * 340);
  expect_compact(recs);
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(recs[static_cast<std::size_t>(c)].code, c * 10 + 1);
  EXPECT_EQ(recs[2].subject.view(), sj("ｽﾀｰﾄ"));
  EXPECT_TRUE(file.data_file_open);
  EXPECT_EQ(file.data_file_name, "QA.QAF");
  EXPECT_TRUE(testing_support::temporaries().empty());
  // This also rebuilds the index, so the count of 10 below is that of the compacted file.
  expect_sound();
  EXPECT_EQ(index.record_count, 10);
}

TEST_F(CompactionTest, AChainWithoutItsEndMarkerGetsItBackAndRecordsPastItAreLeftOut) {
  // Files as an edit given up on a full disk can leave them (chain 0, 1, 11, 2, ..., 10, 12).
  const auto reopen_with = [this](const std::string& bytes) {
    // The bytes on disk are replaced from outside, so the file is closed first and then opened
    // again on the new contents.
    file.f_close();
    testing_support::write_file(dir.file("QA.QAF"), bytes);
    file.quiz_open();
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::size_t records;
  };
  // In the first two cases record 12 has turned into a card, so the header, 12 cards and a new end
  // marker make 14. In the third a copy of the end marker lies behind the real one, and 14 records
  // go back to 13.
  const Case cases[] = {
      {"a start record over the end marker, the new end marker cut short",
       [&] {
         change_record(12, [](QuizRecord& r) { r.kind = store::kCard, r.code = 111, r.next = 13; });
         // Sixteen bytes are only a piece of a 340-byte record, so record 12 links to a record 13
         // that is not wholly there.
         reopen_with(disk_bytes() + disk_bytes().substr(12 * 340, 16));
       },
       14},
      {"a last record that is a card",
       [&] { change_record(12, [](QuizRecord& r) { r.kind = store::kCard, r.code = 111; }); }, 14},
      {"a record behind the end marker", [&] { reopen_with(disk_bytes() + disk_bytes().substr(12 * 340)); }, 13},
  };
  for (const Case& c : cases) {
    SetUp();
    c.damage();
    ASSERT_EQ(store::del_record(file).result, store::CompactResult::Done) << c.what;
    const auto recs = disk_records();
    EXPECT_EQ(recs.size(), c.records) << c.what;
    expect_compact(recs);
    expect_sound();
  }
}

// The chain 0, 1, 11, 2 becomes records 0, 1, 2, 3: the start of class 2 moves from record 2 to
// record 3, and the count stays at 13.
TEST_F(CompactionTest, WithoutMarksTheFileIsPutInChainOrder) {
  ASSERT_EQ(store::del_record(file).result, store::CompactResult::Done);
  const auto recs = disk_records();
  ASSERT_EQ(recs.size(), 13u);
  expect_compact(recs);
  EXPECT_EQ(recs[1].code, 11);
  EXPECT_EQ(recs[2].subject.view(), "added");  // the card of record 11 now follows class 1's start
  EXPECT_EQ(recs[3].code, 21);
  EXPECT_EQ(recs[12].code, 0);
  expect_sound();
}

TEST_F(CompactionTest, AFileOfTheFolderIsNeverTakenForTheCopy) {
  // QA.123 was the copy's fixed name once; now it is a file like any other.
  testing_support::write_file(dir.file("QA.123"), std::string(20 * 340, 'x'));
  change_record(11, [](QuizRecord& r) { r.kind = store::kDeleted; });
  ASSERT_EQ(store::del_record(file).result, store::CompactResult::Done);
  EXPECT_EQ(disk_bytes().size(), 12u * 340);
  expect_compact(disk_records());
  EXPECT_EQ(testing_support::read_file(dir.file("QA.123")), std::string(20 * 340, 'x'));
  EXPECT_TRUE(testing_support::temporaries().empty());
  expect_sound();
}

TEST_F(CompactionTest, ADamagedChainLeavesTheDataFileAsItWas) {
  struct Case {
    const char* what;
    std::int32_t record;
    std::int32_t next;
    const char* caption;
  };
  // The caption names the record at which the walk gave up. In the loop, record 5 links back to 3,
  // so 3 is the one met a second time; for a link out of the file it is record 4, which holds the
  // link.
  const Case cases[] = {
      {"a loop that never reaches the last record", 5, 3, "   3"},
      {"a link outside the file", 4, 500, "   4"},
      {"a negative link", 4, -2, "   4"},
  };
  const std::string sound = disk_bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is not run again between the cases, so the sound bytes are put back over the damage of
    // the case before.
    testing_support::write_file(dir.file("QA.QAF"), sound);
    file.data_file_name = "QA.QAF";
    file.quiz_open();
    change_record(c.record, [&](QuizRecord& r) { r.next = c.next; });
    const std::string damaged = disk_bytes();
    host.messages.clear();

    // Damage comes back as a result and not as an exception; compaction_messages then turns that
    // result into the text to show.
    const store::Compacted compacted = store::del_record(file);
    EXPECT_EQ(compacted.result, store::CompactResult::Damaged);
    EXPECT_EQ(disk_bytes(), damaged);
    EXPECT_TRUE(testing_support::temporaries().empty());
    EXPECT_TRUE(host.messages.empty());  // the front end tells it
    const std::vector<store::Message> told = store::compaction_messages(compacted);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, sj("ﾃﾞｰﾀ保管が異常です。終了します"));
    EXPECT_EQ(told[0].caption, c.caption);
    EXPECT_TRUE(file.data_file_open);
    EXPECT_EQ(file.data_file_name, "QA.QAF");
  }
}

TEST_F(CompactionTest, AFailedWriteOrRenameLeavesTheDataFileAsItWas) {
  const std::string before = disk_bytes();
  file.f_close();  // the data file is opened through the failing layer instead
  // Each round fails one step: writing the copy, flushing it to disk, or renaming it over the data
  // file. The data file is not restored between rounds, so each round also needs the one before to
  // have left it whole.
  for (os::FileOp op : {os::FileOp::Write, os::FileOp::Sync, os::FileOp::Rename}) {
    SCOPED_TRACE(static_cast<int>(op));
    os::FaultFileLayer faults(os::posix_file_layer());
    host::ScriptedHost fault_host;
    store::DataFile faulty(faults, fault_host);
    faulty.quiz_open();
    // Set after quiz_open, so that the opening is not what fails.
    faults.fail(op, 1, os::kDiskFull);
    try {
      store::del_record(faulty);
      ADD_FAILURE() << "the failure did not end the compaction";
    } catch (const os::IoError& e) {
      EXPECT_EQ(e.code(), os::kDiskFull);
    }
    EXPECT_EQ(disk_bytes(), before);
    EXPECT_TRUE(testing_support::temporaries().empty());
  }
}

TEST_F(CompactionTest, TheCopyIsWrittenInOneGo) {
  file.f_close();
  os::FaultFileLayer counting(os::posix_file_layer());
  store::DataFile counted(counting, host);
  counted.quiz_open();
  // Writes counted up to here belong to the opening and are subtracted below, which leaves those
  // of the compaction.
  const int writes = counting.calls(os::FileOp::Write);
  ASSERT_EQ(store::del_record(counted).result, store::CompactResult::Done);
  EXPECT_EQ(counting.calls(os::FileOp::Write) - writes, 1);
  EXPECT_EQ(counting.calls(os::FileOp::Remove), 0);  // renamed over, never erased first
}

}  // namespace
}  // namespace edit_test

/*
 * Runs the export on small data files in a work folder and compares QA.CSV byte for byte. A test
 * writes records, queues a file name in host.chosen_files as the answer to the file dialog, calls
 * export_command() and then looks at the CSV, the open data file, the index and what the host
 * recorded. Tests of damaged chains and failed writes call export_file() with paths, which leaves
 * dialogs and reopening out of the picture. Whenever an export is cancelled or breaks off, an
 * older QA.CSV has to survive unchanged and no temporary file may remain.
 */
#include "csv/export.h"

#include <gtest/gtest.h>

#include "csv_files.h"
#include "support/chain_stops.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace {

using csv_test::card;
using csv_test::end_marker;
using csv_test::header;

class Export : public csv_test::CsvTest {
 protected:
  void new_data_file() { store::write_new_data_file(file, path("QA.QAF")); }
};

// The line expected for the start card of class k, attribute 1, in a new data file. Its blank
// texts are written at full width, and at 7 + 10 + 1 + 6 + 1 + 4 + 1 + 175 = 205 bytes it stays
// below the cut at 255.
std::string start_line(int k) {
  return "2," + text::right_aligned(k, 2) + ",1," + std::string(10, ' ') + "," + std::string(6, ' ') + "," +
         text::sj("ｽﾀｰﾄ") + "," + std::string(175, ' ') + "\r\n";
}

TEST_F(Export, NewDataFileGivesTenLinesAndReopens) {
  new_data_file();
  store::file_read_all(file, index);
  // A copy taken before the command, to be compared with the index afterwards.
  const store::ChainIndex before = index;
  // The scripted host answers the file dialog from this list; with nothing queued the dialog
  // counts as cancelled.
  host.chosen_files.push_back("QA.QAF");
  EXPECT_FALSE(csv::export_question(file));  // no QA.CSV before: no question

  csv::export_command(file, index);

  std::string expected;
  for (int k = 1; k <= 10; ++k) expected += start_line(k);
  EXPECT_EQ(read("QA.CSV"), expected);
  EXPECT_TRUE(testing_support::temporaries().empty());
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0], text::sj("エクスポート(QA.QAFを指定してください)"));
  EXPECT_EQ(host.filters[0], "DataFile |QA.QAF");
  EXPECT_EQ(host.busy_count, 1);
  EXPECT_EQ(host.cursor, host::Cursor::Default);
  EXPECT_TRUE(file.data_file_open);
  EXPECT_EQ(file.data_file_name, "QA.QAF");
  EXPECT_EQ(index.class_first, before.class_first);  // no walk after a completed export
}

TEST_F(Export, AsksBeforeOverwritingQaCsv) {
  new_data_file();
  testing_support::write_file(path("QA.CSV"), "old\r\n");
  // The question is only returned as text. The caller shows it and passes the answer on to
  // export_command(), which is why host.messages stays empty below.
  EXPECT_EQ(csv::export_question(file), text::sj("すでにQA.CSVがあります.新しく新規に作成します."));
  EXPECT_EQ(csv::export_caption(), text::sj("データエクスポート"));
  host.chosen_files.push_back("QA.QAF");

  csv::export_command(file, index);  // answered OK

  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(read("QA.CSV").substr(0, start_line(1).size()), start_line(1));
}

TEST_F(Export, CancelLeavesQaCsvAndReopensTheDataFile) {
  struct Case {
    const char* what;
    bool go_on;  // the question answered OK
    std::size_t dialogs;
  };
  // Refusing the question ends the command before any dialog opens, while agreeing leads to one
  // dialog that is then cancelled. Both ways out must leave the same state behind.
  for (const Case& c : {Case{"the question", false, 0}, Case{"the file dialog", true, 1}}) {
    SCOPED_TRACE(c.what);
    new_data_file();
    testing_support::write_file(path("QA.CSV"), "old\r\n");
    // Assigned in place, so file goes on using the same host object while the dialogs recorded in
    // the first round are gone.
    host = host::ScriptedHost{};
    // Emptied so that the record count of 10 checked below can come only from a new walk of the
    // reopened file.
    index.clear();

    csv::export_command(file, index, c.go_on);  // the dialog gets no file: cancelled

    EXPECT_EQ(read("QA.CSV"), "old\r\n");
    EXPECT_EQ(host.dialogs.size(), c.dialogs);
    EXPECT_TRUE(file.data_file_open);
    EXPECT_EQ(index.record_count, 10);  // walked again
  }
}

// Physical order differs from chain order; class 2 and 3 are empty; a card of class 101
// stands before the end marker.
std::vector<store::QuizRecord> other_file() {
  // The last argument of each card is its link, so the chain runs 0, 1, 3, 2, 4, 5. An export that
  // followed physical order would write class 5 between the two cards of class 2.
  return {header(1),
          card(21, "n1", "a", "first of 2", "b", 3),
          card(52, "n3", "c", "only of 5", "b", 4),
          card(23, "n2", "b", "second of 2", "b", 2),
          card(1011, "n4", "d", "class 101", "b", 5),
          end_marker(5)};
}

TEST_F(Export, WalksTheChosenFileByItsOwnFirstRecords) {
  new_data_file();
  // Fills the index from a different file than the one exported. Record 2 of other.qaf holds a
  // card of class 5, so class positions taken over from the loaded file would lead to wrong cards.
  store::file_read_all(file, index);  // the loaded file: ten classes, one card each
  csv_test::write_data_file(path("other.qaf"), other_file());
  host.chosen_files.push_back("other.qaf");

  csv::export_command(file, index);

  EXPECT_EQ(read("QA.CSV"), "2, 2,1,n1,a,first of 2,b\r\n"
                            "2, 2,3,n2,b,second of 2,b\r\n"
                            "2, 5,2,n3,c,only of 5,b\r\n");
  // Exporting another file does not change which one is in use: QA.QAF is open again afterwards.
  EXPECT_EQ(file.data_file_name, "QA.QAF");
  EXPECT_TRUE(file.data_file_open);
}

TEST_F(Export, ACardOfAClassAbove100IsPassedOverAndTheCardsBehindItAreWritten) {
  // The class of the card above 100 has no first card to jump to: jumping on to the next
  // class would skip the second card of class 2.
  csv_test::write_data_file(path("other.qaf"), {header(1), card(21, "n1", "a", "first of 2", "b", 2),
                                                card(1011, "n2", "b", "class 101", "b", 3),
                                                card(21, "n3", "c", "second of 2", "b", 4),
                                                card(31, "n4", "d", "only of 3", "b", 5), end_marker(5)});
  host.chosen_files.push_back("other.qaf");
  csv::export_command(file, index);
  // The chain is 1, 2, 3: class 2, class 101 (code 1011), then class 2 again. Both cards of class
  // 2 have to appear.
  EXPECT_EQ(read("QA.CSV"), "2, 2,1,n1,a,first of 2,b\r\n"
                            "2, 2,1,n3,c,second of 2,b\r\n"
                            "2, 3,1,n4,d,only of 3,b\r\n");
}

TEST_F(Export, RecordOfAWrongKindStopsAndLeavesTheOldQaCsv) {
  testing_support::write_file(path("QA.CSV"), "old\r\n");
  std::vector<store::QuizRecord> records = {header(1), card(11, "n", "t", "kept", "b", 2),
                                            card(12, "n", "t", "lost", "b", 3), end_marker(3)};
  // Damages the second card after the link numbers are set, so the walk reaches it along a sound
  // chain with one good card already behind it.
  records[2].kind = 0;
  csv_test::write_data_file(path("QA.QAF"), records);
  host.chosen_files.push_back("QA.QAF");

  // The stop travels out of the command as an exception, and the test catches it where the front
  // end would.
  const auto stop = testing_support::stop_of([&] { csv::export_command(file, index); });

  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind(), store::StopKind::ForeignFile);
  EXPECT_TRUE(host.messages.empty());  // the front end shows it
  EXPECT_EQ(read("QA.CSV"), "old\r\n");
  EXPECT_TRUE(testing_support::temporaries().empty());
  EXPECT_FALSE(file.data_file_open);
  EXPECT_FALSE(file.handle_open());  // not opened again
}

// Sets both links of a finished record, for targets that end_marker() cannot give, such as one
// outside the file.
store::QuizRecord linked(store::QuizRecord r, std::int32_t next) {
  r.next = r.spare_link = next;
  return r;
}

// An end marker ends the walk only as the last record; elsewhere its link is followed like any
// other. The caption is a record number right-aligned to four places: the marker at record 2 that
// links to 9 in a file of four records gives "   2", and the card at record 1 with link -5 gives "
// 1".
TEST_F(Export, DamagedChainsEndTheWalk) {
  struct Case {
    const char* what;
    std::vector<store::QuizRecord> records;
    std::string caption;
    std::string csv;
  };
  const std::string one = "2, 1,1,n,t,one,b\r\n";
  const Case cases[] = {
      {"a card linked to itself", {header(1), card(11, "n", "t", "one", "b", 1), end_marker(2)}, "   1", ""},
      {"a loop behind an end marker that is not last",
       {header(1), card(11, "n", "t", "one", "b", 2), end_marker(2), card(11, "n", "t", "x", "b", 4),
        card(11, "n", "t", "y", "b", 3), card(11, "n", "t", "never", "b", 6)},
       "   3", one + "2, 1,1,n,t,x,b\r\n2, 1,1,n,t,y,b\r\n2, 1,1,n,t,x,b\r\n2, 1,1,n,t,y,b\r\n"},
      {"an end marker that is not last, linked out of the file",
       {header(1), card(11, "n", "t", "one", "b", 2), linked(end_marker(2), 9), card(11, "n", "t", "never", "b", 4)},
       "   2", one},
      {"a negative link", {header(1), card(11, "n", "t", "one", "b", -5), end_marker(2)}, "   1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    csv_test::write_data_file(path("bad.qaf"), c.records);
    testing_support::write_file(path("QA.CSV"), "old\r\n");
    host.messages.clear();

    // Called with paths directly, so the handle checked below is the one the export itself opened
    // and has to close when it stops.
    const auto stop = testing_support::stop_of([&] { csv::export_file(file, path("bad.qaf"), path("QA.CSV")); });

    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind(), store::StopKind::Damage);
    EXPECT_EQ(stop->message().caption, c.caption);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(read("QA.CSV"), "old\r\n") << c.csv;  // the partial copy is dropped
    EXPECT_FALSE(file.handle_open());
  }
}

TEST_F(Export, FailedWriteLeavesTheOldQaCsv) {
  new_data_file();
  // Releases QA.QAF before a second DataFile opens the same file through the fault layer.
  file.f_close();
  testing_support::write_file(path("QA.CSV"), "old\r\n");
  os::FaultFileLayer faults(os::posix_file_layer());
  store::DataFile faulty(faults, host);
  // The first write already fails. The read side works normally, so the error can come only from
  // writing the CSV copy.
  faults.fail(os::FileOp::Write, 1, os::kDiskFull);

  try {
    csv::export_file(faulty, path("QA.QAF"), path("QA.CSV"));
    FAIL() << "the write error ends the export";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kDiskFull);
  }
  EXPECT_EQ(read("QA.CSV"), "old\r\n");
  EXPECT_TRUE(testing_support::temporaries().empty());
}

}  // namespace

/*
 * Imports CSV text and checks the resulting data file at its byte offsets. Most tests go through
 * import_text() or import_file(), which work on paths alone; the others use import_command() with
 * the scripted host to cover the dialog, reopening and the index. Card lines become records in the
 * order they are read, other text is appended to the body of the record before it, and an end
 * marker closes the file. Two tests feed exported files back in to show what survives the trip and
 * what does not. A cancelled or failed import has to leave the old QA.QAF as it was.
 */
#include "csv/import.h"

#include <gtest/gtest.h>

#include "csv/export.h"
#include "csv_files.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "text/cp932.h"

namespace {

using csv_test::blank_end_marker;
using csv_test::blank_header;
using csv_test::card;
using csv_test::end_marker;
using csv_test::expect_record_bytes;
using csv_test::header;

const std::string b10(10, ' '), b6(6, ' '), b128(128, ' '), b175(175, ' ');

class Import : public csv_test::CsvTest {
 protected:
  // Returns the number of cards imported. The fixture's own file object takes no part, so the
  // result is read back from disk.
  int import_text(const std::string& text) {
    testing_support::write_file(path("in.csv"), text);
    return csv::import_file(os::posix_file_layer(), path("in.csv"), path("QA.QAF"));
  }
};

TEST_F(Import, TheExampleLine) {
  EXPECT_EQ(import_text("2, 5,3,abc,b1,Text,Body\r\n"), 1);
  const std::string f = read("QA.QAF");
  // Header, one card and end marker: an import of n cards gives n + 2 records of 340 bytes.
  ASSERT_EQ(f.size(), 3u * 340);
  expect_record_bytes(f, 0, blank_header());
  expect_record_bytes(f, 1, {2, 2, 53, "abc", "b1", "Text", "Body"});
  expect_record_bytes(f, 2, blank_end_marker(1));
}

TEST_F(Import, EmptyTextFileGivesHeaderAndEndMarker) {
  // Puts a file with ten cards in place first, so the two records found afterwards prove that the
  // import replaces the old contents instead of adding to them.
  store::write_new_data_file(file, path("QA.QAF"));
  testing_support::write_file(path("empty.csv"), "");
  host.chosen_files.push_back("empty.csv");  // the question is answered OK

  EXPECT_EQ(csv::import_question(file), text::sj("すでにQA.QAFがあります.新しく新規に作成します."));
  EXPECT_EQ(csv::import_caption(), text::sj("データインポート"));
  EXPECT_EQ(csv::import_count_caption(), text::sj("ﾃﾞｰﾀｲﾝﾎﾟｰﾄ数"));
  EXPECT_EQ(csv::import_command(file, index), 0);

  EXPECT_TRUE(host.messages.empty());  // the front end asks, and shows the count
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0], text::sj("インポート(インポートするファイルを指定してください)"));
  EXPECT_EQ(host.filters[0], "CSV File |*.CSV;*.TXT");

  const std::string f = read("QA.QAF");
  ASSERT_EQ(f.size(), 2u * 340);
  expect_record_bytes(f, 0, blank_header());
  // With no cards the marker is record 1, directly behind the header, and links to 2.
  expect_record_bytes(f, 1, blank_end_marker(0));
  EXPECT_TRUE(testing_support::temporaries().empty());
  EXPECT_TRUE(file.data_file_open);
  EXPECT_EQ(file.data_file_name, "QA.QAF");
  EXPECT_EQ(host.busy_count, 1);
  EXPECT_EQ(host.cursor, host::Cursor::Busy);  // put back once the front end has shown the count
}

TEST_F(Import, LinesOfEveryKind) {
  // 112 bytes before the body: the line's cut at 255 leaves 143 bytes of it.
  const std::string long_subject(100, 'S');
  // The 300 bytes go past the cut on purpose. What lies behind byte 255 is dropped and does not
  // come back as a continuation line.
  const std::string long_line = "2, 2,1,n,t," + long_subject + "," + std::string(300, 'L');
  // Text before the first card belongs to the header, whose body already holds 175 spaces, so
  // nothing is added. The first card starts with an empty body and collects two continuation
  // lines, joined without a separator; the empty line between them adds nothing. The byte 1A ends
  // the text, so the line for class 4 is not read. Its literal has to end there, because a digit
  // following directly would be taken as part of the hex escape.
  const std::string text = "first line: the header's body is full already\r\n"
                           "1,ignored\r\n"
                           "3,ignored\r\n"
                           "2, 1,1,n,t,s,\r\n" +
                           text::sj("その2") + "\r\n"
                           "\r\n"
                           "a lone\nLF stays\r" +  // a CR alone ends a line
                           long_line + "\r\n"
                           "2, 3,2,n,t,s,b\x1A"
                           "2, 4,1,after the end of the file,,,\r\n";
  EXPECT_EQ(import_text(text), 3);
  const std::string f = read("QA.QAF");
  ASSERT_EQ(f.size(), 5u * 340);
  expect_record_bytes(f, 0, blank_header());
  expect_record_bytes(f, 1, {2, 2, 11, "n", "t", "s", text::sj("その2") + "a lone\nLF stays"});
  expect_record_bytes(f, 2, {2, 3, 21, "n", "t", long_subject, std::string(143, 'L')});
  expect_record_bytes(f, 3, {2, 4, 32, "n", "t", "s", "b"});
  expect_record_bytes(f, 4, blank_end_marker(3));
}

TEST_F(Import, ContinuationLinesFillTheBodyTo175Bytes) {
  const std::string piece(100, 'p');
  EXPECT_EQ(import_text("2,1,1,n,t,s,body\r\n" + piece + "\r\n" + piece + "\r\n"), 1);
  const std::vector<store::QuizRecord> r = csv_test::read_records(path("QA.QAF"));
  ASSERT_EQ(r.size(), 3u);
  // The body is 4 + 100 + 71 bytes: the second piece is cut where the field is full, and the rest
  // of it is dropped.
  EXPECT_EQ(r[1].body.view(), ("body" + piece + piece).substr(0, 175));
}

TEST_F(Import, RoundTripThroughBothCommands) {
  // Chain 0, 1, 3, 2, 4: physical order differs; class 2 is empty.
  const std::string subject = text::sj("質問です");
  csv_test::write_data_file(path("QA.QAF"), {header(1), card(11, "n1", "a1", subject, "B1\r\nB1b", 3),
                                             card(33, "0123456789", "c", "S3", "", 4),
                                             card(12, text::sj("メモ"), "b", "S2", "B2", 2), end_marker(4)});
  file.quiz_open();
  // Loads the index as the running program would have it before the commands are used.
  store::file_read_all(file, index);

  host.chosen_files.push_back("QA.QAF");
  csv::export_command(file, index);
  // The file written by the export is the input of the import, which then replaces the QA.QAF that
  // the export has read.
  host.chosen_files.push_back("QA.CSV");
  EXPECT_EQ(csv::import_command(file, index), 3);

  const std::string f = read("QA.QAF");
  ASSERT_EQ(f.size(), 5u * 340);
  // After the trip physical order equals chain order, and the links simply count up. Two bodies
  // differ from the start: the CR LF has become two spaces, and the empty body has become the six
  // spaces that the export writes for it.
  expect_record_bytes(f, 0, blank_header());
  expect_record_bytes(f, 1, {2, 2, 11, "n1", "a1", subject, "B1  B1b"});
  expect_record_bytes(f, 2, {2, 3, 12, text::sj("メモ"), "b", "S2", "B2"});
  expect_record_bytes(f, 3, {2, 4, 33, "0123456789", "c", "S3", "      "});
  expect_record_bytes(f, 4, blank_end_marker(3));
}

TEST_F(Import, SubjectsThatDoNotComeBackAsTheyWere) {
  const std::string s128(128, 'S');
  csv_test::write_data_file(path("src.qaf"), {header(1), card(11, "n", "t", s128, "B", 2),
                                              card(12, "n", "t", "AB\r\nCD", "Body", 3), end_marker(3)});
  csv::export_file(file, path("src.qaf"), path("QA.CSV"));
  // The export writes both subjects in full. The loss happens when they are read back: 128 bytes
  // is one more than the import keeps, and a line break inside a subject ends the line.
  EXPECT_EQ(read("QA.CSV"), "2, 1,1,n,t," + s128 + ",B\r\n2, 1,2,n,t,AB\r\nCD,Body\r\n");

  EXPECT_EQ(csv::import_file(os::posix_file_layer(), path("QA.CSV"), path("back.qaf")), 2);
  const std::vector<store::QuizRecord> r = csv_test::read_records(path("back.qaf"));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1].subject.view(), b128);
  EXPECT_EQ(r[1].body.view(), "B");
  // The line break splits the card: the rest of its line is appended to the body.
  EXPECT_EQ(r[2].subject.view(), "AB");
  // The first line stops after five commas, so its body is empty. "CD,Body" begins like no card
  // line and is appended whole, comma included.
  EXPECT_EQ(r[2].body.view(), "CD,Body");
}

TEST_F(Import, CancelLeavesQaQafAndReopensIt) {
  struct Case {
    const char* what;
    bool go_on;  // the question answered OK
    std::size_t dialogs;
  };
  for (const Case& c : {Case{"the question", false, 0}, Case{"the file dialog", true, 1}}) {
    SCOPED_TRACE(c.what);
    store::write_new_data_file(file, path("QA.QAF"));
    // Taken after the new file is written, because the comparison below is with these bytes and
    // not with an expected layout.
    const std::string before = read("QA.QAF");
    // Valid input lies ready but is not queued for the dialog, so an import that went ahead anyway
    // would change QA.QAF and be noticed.
    testing_support::write_file(path("in.csv"), "2, 5,3,abc,b1,Text,Body\r\n");
    host = host::ScriptedHost{};
    index.clear();

    EXPECT_FALSE(csv::import_command(file, index, c.go_on));

    EXPECT_EQ(read("QA.QAF"), before);
    EXPECT_EQ(host.dialogs.size(), c.dialogs);
    EXPECT_TRUE(file.data_file_open);
    EXPECT_EQ(index.record_count, 10);
  }
}

TEST_F(Import, FailedWriteLeavesTheOldDataFile) {
  store::write_new_data_file(file, path("QA.QAF"));
  file.f_close();
  const std::string before = read("QA.QAF");
  std::string text;
  // 8000 cards make 8002 records, or 2,720,680 bytes. The import has to need more than one write,
  // or the fault set for the second would not be reached.
  for (int i = 0; i < 8000; ++i) text += "2, 1,1,n,t,card " + std::to_string(i) + ",b\r\n";
  testing_support::write_file(path("big.csv"), text);

  os::FaultFileLayer faults(os::posix_file_layer());
  store::DataFile faulty(faults, host);
  // Opens QA.QAF before the fault is set, so the command starts from the usual state with the data
  // file open.
  faulty.quiz_open();
  host.chosen_files.push_back("big.csv");
  faults.fail(os::FileOp::Write, 2, os::kDiskFull);  // a write in the middle

  try {
    csv::import_command(faulty, index);
    FAIL() << "the write error ends the import";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kDiskFull);
  }
  // Confirms that the failing write was really reached, so part of the new file had been written
  // when the import broke off.
  EXPECT_GE(faults.calls(os::FileOp::Write), 2);
  EXPECT_EQ(read("QA.QAF"), before);
  EXPECT_TRUE(testing_support::temporaries().empty());
  EXPECT_TRUE(host.messages.empty());  // no count
  // After an error, unlike after a cancel, the command does not open the data file again.
  EXPECT_FALSE(faulty.data_file_open);
}

}  // namespace

/*
 * Exercises store::DataFile against real files: existence checks, opening, closing, record reads
 * and writes, and reserving space. ExistTest adds a second DataFile on a FaultFileLayer, which
 * stands over the POSIX layer and fails the operations a test picks; RetryTest opens a prepared
 * QA.QAF through it. The scripted host answers retry questions from host.retries and keeps the
 * texts shown in host.retry_texts, so a test plants a fault, queues answers, runs an operation,
 * then checks codes, texts and bytes on disk.
 */
#include "store/data_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "record_files.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"

namespace {

using namespace store_test;
using os::FileOp;
using os::IoError;
using testing_support::read_file;
using testing_support::write_file;

// Runs f and gives the code of the IoError it throws, or 0 if it returns normally, so a comparison
// with a nonzero code also fails when nothing was thrown. Other exceptions pass through to the
// test framework.
int code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const os::IoError& e) {
    return e.code();
  }
  return 0;
}

class ExistTest : public StoreTest {
 protected:
  // Must stay above faulty, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  os::FaultFileLayer faults{os::posix_file_layer()};
  store::DataFile faulty{faults, host};
};

TEST_F(ExistTest, OnlyAFileThatOpensForWritingExists) {
  write_file("QA.QAF", "x");
  EXPECT_TRUE(file.exist("QA.QAF"));
  EXPECT_TRUE(file.exist(dir.file("QA.QAF")));
  EXPECT_FALSE(file.exist(""));
  EXPECT_FALSE(file.exist("missing.QAF"));
  EXPECT_FALSE(file.exist("."));  // a folder
  EXPECT_FALSE(file.exist("qa.qaf"));  // names keep their case

  // Access denied on open (a write-protected or locked file) counts as missing.
  faults.fail(os::FileOp::Open, 1, os::kAccessDenied);
  EXPECT_FALSE(faulty.exist("QA.QAF"));
  // The fault was planted for a single open, so the same question now gets the real answer.
  EXPECT_TRUE(faulty.exist("QA.QAF"));
  EXPECT_EQ(read_file("QA.QAF"), "x");
}

TEST_F(ExistTest, QuizOpenOfAMissingFileLeavesTheOpenFileAlone) {
  open_records(new_file_records());
  file.data_file_name = "other.QAF";
  file.quiz_open();
  EXPECT_TRUE(file.data_file_open);
  EXPECT_TRUE(host.messages.empty());
  // Record 1 of a new file has code 11 (1 * 10 + 1), so the read still goes to the first file
  // although data_file_name has changed.
  file.read_record(1);
  EXPECT_EQ(file.record_buffer.code, 11);

  store::DataFile fresh{os::posix_file_layer(), host};
  fresh.data_file_name = "other.QAF";
  fresh.quiz_open();
  EXPECT_FALSE(fresh.data_file_open);
  EXPECT_FALSE(fresh.handle_open());
}

TEST_F(ExistTest, CloseClearsTheOpenFlag) {
  open_records(new_file_records());
  file.f_close();
  EXPECT_FALSE(file.data_file_open);
  EXPECT_FALSE(file.handle_open());
  // Closing again is "not open" (103); given up, the command ends.
  EXPECT_EQ(code_of([&] { file.f_close(); }), os::kFileNotOpen);
  ASSERT_EQ(host.retry_texts.size(), 1u);
  EXPECT_EQ(host.retry_texts[0], text::sj("その他のエラー/エラーコードは103です。"));
}

class RetryTest : public ExistTest {
 protected:
  void SetUp() override {
    write_file("QA.QAF", file_bytes(new_file_records()));
    faulty.quiz_open();
    ASSERT_TRUE(faulty.data_file_open);
  }
};

TEST_F(RetryTest, ReadFaultThatClearsOnceIsRetried) {
  faults.fail(os::FileOp::Read, 1, 1000 + EIO);
  host.retries = {true};
  faulty.read_record(3);
  EXPECT_EQ(faulty.record_buffer.code, 31);
  EXPECT_EQ(faulty.io_result, 0);
  EXPECT_EQ(host.retry_texts, std::vector<std::string>{os::err_msg_text(1000 + EIO)});
  EXPECT_EQ(faulty.position(), 4);
}

TEST_F(RetryTest, FaultThatNeverClearsEndsInIoErrorAfterGiveUp) {
  struct Case {
    os::FileOp op;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {os::FileOp::Read, 101, "ディスクの空き容量がありません。"},
      {os::FileOp::Write, 103, "その他のエラー/エラーコードは103です。"},
      {os::FileOp::Read, 12345, "その他のエラー/エラーコードは1234です。"},
      {os::FileOp::Close, 150, "ディスクが書込み禁止です。"},
  };
  for (const Case& c : cases) {
    host.retry_texts.clear();
    faults.clear();
    faults.fail(c.op, 1, c.code, /*persistent=*/true);
    host.retries = {true, true};  // twice more, then give up
    const int code = code_of([&] {
      if (c.op == os::FileOp::Read) faulty.read_record(5);
      if (c.op == os::FileOp::Write) faulty.write_record(5);
      if (c.op == os::FileOp::Close) faulty.f_close();
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(faulty.io_result, c.code);
    // Two yes answers make three attempts, each with its own text; the used-up list then counts as
    // giving up. For 12345 the text shows just 1234, while the code and io_result keep the full
    // number.
    EXPECT_EQ(host.retry_texts, std::vector<std::string>(3, text::sj(c.text))) << c.code;
  }
  // The file is unchanged by the failed write and still open after the failed close.
  faults.clear();
  EXPECT_TRUE(faulty.data_file_open);
  EXPECT_EQ(read_file("QA.QAF"), file_bytes(new_file_records()));
}

TEST_F(RetryTest, WriteAndCloseFaultsThatClearAreRetried) {
  faults.fail(os::FileOp::Write, 1, 101);
  host.retries = {true};
  // Fills the whole buffer first, since write_record writes a full record and only the note is
  // meant to differ.
  faulty.read_record(2);
  faulty.record_buffer.note.assign("memo");
  faulty.write_record(2);
  faults.fail(os::FileOp::Close, 1, 152);
  host.retries = {true};
  faulty.f_close();
  EXPECT_FALSE(faulty.data_file_open);
  EXPECT_EQ(host.retry_texts,
            (std::vector<std::string>{text::sj("ディスクの空き容量がありません。"),
                                      text::sj("ドライブの準備ができていません。")}));
  std::vector<store::QuizRecord> expected = new_file_records();
  expected[2].note.assign("memo");
  EXPECT_EQ(read_file("QA.QAF"), file_bytes(expected));
}

TEST_F(RetryTest, ReadBeyondTheEndIsAnErrorThatNeverClears) {
  host.retries = {true};
  // A new file holds records 0 to 11, so 12 is the first one past the end. One retry gives two
  // attempts and two texts.
  EXPECT_EQ(code_of([&] { faulty.read_record(12); }), os::kReadPastEnd);
  EXPECT_EQ(host.retry_texts, std::vector<std::string>(2, os::err_msg_text(100)));
}

// The space for new records: reserved, a failure retried and given up like a write's, and
// a file system that sets none aside answered as such, without a box and without a promise.
TEST_F(RetryTest, ReservingAnswersWhetherTheSpaceIsSetAside) {
  const std::int32_t grown = faulty.file_records() + 3;
  EXPECT_TRUE(faulty.reserve(grown));
  faults.fail(os::FileOp::Reserve, 1, os::kDiskFull);
  host.retries = {true};
  EXPECT_TRUE(faulty.reserve(grown));
  EXPECT_EQ(host.retry_texts, std::vector<std::string>{os::err_msg_text(os::kDiskFull)});
  faults.fail(os::FileOp::Reserve, 1, os::kCannotReserve);
  EXPECT_FALSE(faulty.reserve(grown));
  // Still the one text from the disk-full case: kCannotReserve gives false without asking.
  EXPECT_EQ(host.retry_texts.size(), 1u);
  EXPECT_EQ(faulty.io_result, 0);
}

TEST_F(StoreTest, WrittenRecordsReadBackAndGrowTheFile) {
  open_records(new_file_records());
  file.read_record(0);  // the whole file is now read ahead
  file.read_record(4);
  file.record_buffer.body.assign("changed");
  file.write_record(4);
  // Append past the end: the end marker moves one record on.
  file.record_buffer = end_marker(12);
  file.write_record(12);
  EXPECT_EQ(file.file_records(), 13);

  // Record 4 was read ahead before it was written, so this fails if old buffered bytes are served.
  file.read_record(4);
  EXPECT_EQ(file.record_buffer.body.view(), "changed");
  file.read_record(12);
  EXPECT_EQ(file.record_buffer.kind, store::kEndMarker);
  // Reading record 12 of 13 leaves the position at 13, the end; reading 11 leaves it at 12, with
  // one record to go.
  EXPECT_TRUE(file.eof());
  file.read_record(11);
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(read_file("QA.QAF").size(), 13u * 340u);
}

TEST_F(StoreTest, CheckedOperationsOnNoFileThrow) {
  EXPECT_EQ(code_of([&] { file.seek(0); }), os::kFileNotOpen);
  EXPECT_EQ(code_of([&] { file.eof(); }), os::kFileNotOpen);
  EXPECT_EQ(code_of([&] { file.open_file(dir.file("none"), os::OpenMode::ReadWrite); }), os::kFileNotFound);
  open_records(new_file_records());
  EXPECT_EQ(code_of([&] { file.seek(-1); }), os::kBadFileName);
}

}  // namespace

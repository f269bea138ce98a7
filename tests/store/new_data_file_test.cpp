/*
 * Checks that write_new_data_file produces an exact byte image, replaces a longer existing file,
 * and leaves nothing open or on disk when the file cannot be created. The expected image is built
 * here by hand from byte offsets, without the store's own record encoder, so a mistake in that
 * encoder cannot hide in both sides of the comparison.
 */
#include "store/new_data_file.h"

#include <gtest/gtest.h>

#include "record_files.h"
#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "os/path_rule.h"

namespace {

using namespace store_test;
using testing_support::read_file;
using testing_support::write_file;

// Stores v low byte first at r[at] to r[at + 3]; 12 becomes 0C 00 00 00.
void put_i32(std::string& r, std::size_t at, int v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
}

// One record of a new file, byte by byte: length bytes, spaces, links, code, padding 0.
std::string new_record(int kind, int link, int code, const std::string& subject) {
  std::string r(340, '\0');
  r[0] = static_cast<char>(kind);
  put_i32(r, 4, link);
  put_i32(r, 8, link);
  r[12] = 10;
  r.replace(13, 10, 10, ' ');
  r[24] = static_cast<char>(code & 0xFF);
  r[25] = static_cast<char>(code >> 8);
  r[26] = 6;
  r.replace(27, 6, 6, ' ');
  // An empty subject is stored as a full field of 128 spaces; a given one has its own length, with
  // spaces filling the rest.
  r[33] = static_cast<char>(subject.empty() ? 128 : subject.size());
  r.replace(34, 128, 128, ' ');
  r.replace(34, subject.size(), subject);
  r[162] = static_cast<char>(175);
  r.replace(163, 175, 175, ' ');
  return r;
}

std::string expected_new_file() {
  std::string f = new_record(1, 1, 0, "");
  const std::string start = "\xBD\xC0\xB0\xC4";  // ｽﾀｰﾄ, half-width: one byte each
  // Records 1 to 10 link to the next and have codes 11, 21 up to 101; record 11 links to 12, one
  // past the last.
  for (int i = 1; i <= 10; ++i) f += new_record(2, i + 1, i * 10 + 1, start);
  f += new_record(3, 12, 0, "");
  return f;
}

TEST_F(StoreTest, NewDataFileIsTwelveRecordsByteForByte) {
  store::write_new_data_file(file, os::full_path(os::posix_file_layer(), "QA.QAF"));
  const std::string bytes = read_file("QA.QAF");
  ASSERT_EQ(bytes.size(), 4080u);
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(bytes.substr(n * 340, 340), expected_new_file().substr(n * 340, 340)) << "record " << n;
  }
  // Written, closed and opened again as QA.QAF.
  EXPECT_TRUE(file.data_file_open);
  EXPECT_EQ(file.data_file_name, "QA.QAF");
  EXPECT_EQ(file.file_records(), 12);
  EXPECT_TRUE(host.retry_texts.empty());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(StoreTest, NewDataFileReplacesAnExistingOneAndItsLeftoverBytes) {
  // Twenty records are 6800 bytes against the new file's 4080, so a tail left behind would show in
  // the comparison.
  write_file("QA.QAF", std::string(340 * 20, '\x7F'));
  file.quiz_open();
  file.read_record(0);  // leftovers in the record buffer must not reach the new file
  file.f_close();
  store::write_new_data_file(file, dir.file("QA.QAF"));
  EXPECT_EQ(read_file("QA.QAF"), expected_new_file());
}

TEST_F(StoreTest, NewDataFileThatCannotBeCreatedLeavesNothingOpen) {
  os::FaultFileLayer faults{os::posix_file_layer()};
  store::DataFile faulty{faults, host};
  faults.fail(os::FileOp::Open, 1, os::kAccessDenied, true);
  try {
    store::write_new_data_file(faulty, dir.file("QA.QAF"));
    FAIL() << "created";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kAccessDenied);
  }
  EXPECT_FALSE(faulty.data_file_open);
  EXPECT_FALSE(testing_support::file_exists("QA.QAF"));
}

}  // namespace

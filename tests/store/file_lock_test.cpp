// A data file open in one program is shared: a second one opens it too (the folder's hold
// orders their changes), but may neither truncate nor replace it, while the holder
// itself goes on using it.
#include <gtest/gtest.h>

#include "record_files.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "os/replacing_file.h"

namespace {

using namespace store_test;
using testing_support::read_file;

class FileLockTest : public StoreTest {
 protected:
  void SetUp() override { open_records(new_file_records()); }

  host::ScriptedHost other_host;
  store::DataFile other{os::posix_file_layer(), other_host};  // a second program
};

TEST_F(FileLockTest, AnOpenFileIsOpenToAnotherProgramToo) {
  EXPECT_TRUE(file.exist("QA.QAF"));
  EXPECT_TRUE(other.exist("QA.QAF"));
  other.quiz_open();
  EXPECT_TRUE(other.data_file_open);
  EXPECT_TRUE(other_host.messages.empty());
  EXPECT_TRUE(file.exist("QA.QAF"));
}

TEST_F(FileLockTest, HeldFileIsNeitherTruncatedNorReplaced) {
  const std::string before = read_file("QA.QAF");
  try {
    store::write_new_data_file(other, dir.file("QA.QAF"));
    ADD_FAILURE() << "a held file was created anew";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kAccessDenied);
  }
  EXPECT_EQ(read_file("QA.QAF"), before);

  try {
    os::write_whole_file(os::posix_file_layer(), dir.file("QA.QAF"), "x");
    ADD_FAILURE() << "a held file was replaced";
  } catch (const os::IoError& e) {
    EXPECT_EQ(e.code(), os::kAccessDenied);
  }
  EXPECT_EQ(read_file("QA.QAF"), before);
  EXPECT_TRUE(testing_support::temporaries().empty());

  // The holder may replace its own file.
  {
    os::ReplacingFile out(os::posix_file_layer(), dir.file("QA.QAF"), file.open_identity());
    out.append("new");
    out.commit();
  }
  EXPECT_EQ(read_file("QA.QAF"), "new");
}

TEST_F(FileLockTest, HolderCreatesItsOwnFileAnew) {
  file.read_record(3);
  file.record_buffer.note.assign("changed");
  file.write_record(3);
  store::write_new_data_file(file, dir.file("QA.QAF"));
  EXPECT_EQ(read_file("QA.QAF"), file_bytes(new_file_records()));
  EXPECT_TRUE(file.data_file_open);
  EXPECT_TRUE(other.exist("QA.QAF"));
}

}  // namespace

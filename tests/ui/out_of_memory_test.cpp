// A command that runs out of memory in the window ends with the standard error box; its
// temporary file goes and the file it would have replaced stays as it was.
#include <gtest/gtest.h>

#include <new>

#include "os/io_result.h"
#include "support/forms_fixture.h"

namespace {

using testing_support::FormsTest;
using testing_support::read_file;
using testing_support::write_file;

// The real file layer, whose writes run out of memory while `starved` is set.
class StarvedLayer : public os::PosixFileLayer {
 public:
  bool starved = false;
  int write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) override {
    if (starved) throw std::bad_alloc();
    return os::PosixFileLayer::write_at(handle, offset, buf, n);
  }
};

class OutOfMemory : public FormsTest {};

TEST_F(OutOfMemory, ImportAndExportEndWithTheStandardErrorBox) {
  StarvedLayer fs;
  start(fs);
  main().event([&] { main().KO1Click(); });
  host.take_messages();
  write_file(dir.file("QA.CSV"), "2, 1,1,,,old,\r\n");
  const std::string qaf = read_file(dir.file("QA.QAF"));
  fs.starved = true;

  host.answers.push_back(host::Answer::Ok);
  host.chosen_files.push_back(dir.file("QA.QAF"));
  main().event([&] { main().E1Click(); });
  host.answers.push_back(host::Answer::Ok);
  host.chosen_files.push_back(dir.file("QA.CSV"));
  main().event([&] { main().I1Click(); });

  EXPECT_EQ(host.io_errors, std::vector<std::string>(2, os::standard_error_text(os::kOutOfMemory)));
  EXPECT_EQ(read_file(dir.file("QA.CSV")), "2, 1,1,,,old,\r\n");
  EXPECT_EQ(read_file(dir.file("QA.QAF")), qaf);
  EXPECT_TRUE(testing_support::temporaries(dir.path()).empty());
}

}  // namespace

// The file layer and the link rule against files other programs leave in the folder:
// names taken already, links, and files that are not regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/file_layer.h"
#include "os/io_result.h"
#include "os/link_rule.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;

class SharedFiles : public InWorkDir {
 protected:
  os::FileLayer& fs = os::posix_file_layer();
  int open_code(const std::string& path, os::OpenMode mode) {
    int h = -1;
    const int rc = fs.open(path, mode, h);
    if (rc == 0) fs.close(h);
    return rc;
  }
};

// A temporary file is made anew: whatever already has its name, a file or a link
// (also one naming nothing), is refused and left as it was.
TEST_F(SharedFiles, ANewFileIsNeverOpenedThroughANameThatIsTaken) {
  write_file("victim", "keep");
  ASSERT_EQ(symlink("victim", "link"), 0);
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  write_file("taken", "keep");
  for (const char* name : {"taken", "link", "dangling"}) {
    EXPECT_NE(open_code(name, os::OpenMode::CreateNew), 0) << name;
  }
  EXPECT_EQ(read_file("victim"), "keep");
  EXPECT_EQ(read_file("taken"), "keep");
  EXPECT_FALSE(testing_support::file_exists("nowhere"));
  EXPECT_EQ(open_code("fresh", os::OpenMode::CreateNew), 0);
}

TEST_F(SharedFiles, FilesThatAreNotRegularAreRefusedInEveryModeWithoutBlocking) {
  ASSERT_EQ(mkfifo("fifo", 0644), 0);  // no writer: a blocking open would wait for ever
  ASSERT_EQ(mkdir("folder", 0755), 0);
  for (const char* name : {"fifo", "folder", "/dev/zero", "/dev/null"}) {
    for (const os::OpenMode mode : {os::OpenMode::ReadOnly, os::OpenMode::ReadWrite}) {
      EXPECT_EQ(open_code(name, mode), os::kBadFileName) << name;
    }
  }
}

TEST_F(SharedFiles, ARewriteGoesWhereTheLinksLead) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  write_file("real/QA.QAF", "x");
  ASSERT_EQ(symlink("real/QA.QAF", "one"), 0);                     // relative
  ASSERT_EQ(symlink(dir.file("one").c_str(), "two"), 0);           // absolute, to a link
  ASSERT_EQ(symlink("../one", "real/up"), 0);                      // relative to its own folder
  EXPECT_EQ(os::written_path("plain"), "plain");                // missing: made under its name
  EXPECT_EQ(os::written_path("real/QA.QAF"), "real/QA.QAF");
  EXPECT_EQ(os::written_path("one"), "./real/QA.QAF");
  EXPECT_EQ(os::written_path("two"), dir.path() + "/real/QA.QAF");
  EXPECT_EQ(os::written_path("real/up"), "real/../real/QA.QAF");

  ASSERT_EQ(symlink("missing/QA.QAF", "dangling"), 0);
  ASSERT_EQ(symlink("loop-b", "loop-a"), 0);
  ASSERT_EQ(symlink("loop-a", "loop-b"), 0);
  const struct {
    const char* name;
    int code;
  } refused[] = {{"dangling", os::kFileNotFound}, {"loop-a", os::io_code_from_errno(ELOOP)}};
  for (const auto& r : refused) {
    try {
      os::written_path(r.name);
      ADD_FAILURE() << r.name << " was taken for a file";
    } catch (const os::IoError& e) {
      EXPECT_EQ(e.code(), r.code) << r.name;
    }
  }
}

}  // namespace

// Files that mogura rewrites keep their mode, and their owner and group where it may give
// them; files it makes anew get the default of the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

// ASSERT_EQ needs a void function, so a failed stat is recorded with EXPECT_EQ and the zeroed
// struct goes back; its mode 0 matches none of the modes expected below.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

class FileModes : public InWorkDir {
 protected:
  // The mask belongs to the process and is inherited by the mogura runs, so it is fixed here and
  // put back in TearDown.
  void SetUp() override { old_mask_ = ::umask(022); }
  void TearDown() override { ::umask(old_mask_); }
  mode_t old_mask_ = 0;
};

TEST_F(FileModes, ARewrittenFileKeepsItsModeOwnerAndGroup) {
  struct Case {
    const char* run;
    const char* file;
    mode_t mode;
  };
  // No mode here is 0644, the one a file made anew with 0666 would get under mask 022, so a lost
  // mode shows.
  const Case cases[] = {
      {"compact", "QA.QAF", 0600},        {"import in.csv --yes", "QA.QAF", 0640}, {"new --yes", "QA.QAF", 0604},
      {"export --yes", "QA.CSV", 0600},   {"export --utf8 --yes", "QA.CSV", 0640}, {"class add 歴史", "QA.CTL", 0600},
      {"class insert 1", "QA.CTL", 0640}, {"class delete 2", "QA.CTL", 0604},      {"delete 2 --class 1", "QA.QAF", 0640},
  };
  write_file("in.csv", "2, 1,1,n,,a,b\r\n2, 1,1,n,,c,d\r\n2, 2,1,n,,e,f\r\n");
  // As the superuser, a file of another user's stays that user's.
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    ASSERT_EQ(mogura("import in.csv --yes").code, 0);
    ASSERT_EQ(mogura("export --yes").code, 0);
    // Set after the import and export, which have to leave the file there to be changed.
    ASSERT_EQ(::chmod(c.file, c.mode), 0);
    if (root) {
      // 65534 differs from the superuser's own id 0, which a file newly created by this run would
      // carry.
      ASSERT_EQ(::chown(c.file, 65534, 65534), 0);
    }
    const testing_support::ToolRun r = mogura(c.run);
    ASSERT_EQ(r.code, 0) << c.run << ": " << r.err;
    const struct stat st = stat_of(c.file);
    // The mask drops the file type bits: 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.run << " on " << c.file;
    if (root) {
      EXPECT_EQ(st.st_uid, 65534u) << c.run;
      EXPECT_EQ(st.st_gid, 65534u) << c.run;
    }
  }
}

TEST_F(FileModes, ANewFileGetsTheDefaultOfTheUmask) {
  ASSERT_EQ(mogura("new").code, 0);
  ASSERT_EQ(mogura("export").code, 0);
  for (const char* file : {"QA.QAF", "QA.CTL", "QA_fld1.CTL", "QA_fld4.CTL", "QA.CSV"}) {
    // 0666 without the bits of 022 is 0644.
    EXPECT_EQ(stat_of(file).st_mode & 07777, 0644u) << file;
  }
}

}  // namespace

#include "os/replacing_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_file_layer.h"
#include "os/io_result.h"
#include "os/leftovers.h"
#include "support/work_dir.h"

namespace {

using os::FileOp;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

class TextIoTest : public testing_support::InWorkDir {
 protected:
  // Runs f and returns the code of the IoError it throws, 0 when none.
  template <typename F>
  static int code_of(F f) {
    try {
      f();
    } catch (const os::IoError& e) {
      return e.code();
    }
    return 0;
  }
  // Files of the working folder, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  os::FileLayer& posix = os::posix_file_layer();
  os::FaultFileLayer faults{posix};
  const std::string target = dir.file("QA.CTL");
};

TEST_F(TextIoTest, TextFileInReadsLinesThroughTheLayer) {
  write_file(target, "1.\r\n2.\n3.\r\x1A" "4.\r\n");
  os::TextFileIn in(posix, target);
  EXPECT_EQ(in.reader().read_line(20), "1.");
  EXPECT_EQ(in.reader().read_line(20), "2.\n3.");
  EXPECT_TRUE(in.reader().eof());
  in.close();
}

TEST_F(TextIoTest, TextFileInFailures) {
  EXPECT_EQ(code_of([&] { os::TextFileIn in(posix, dir.file("none.CTL")); }), os::kFileNotFound);
  write_file(target, "abc\r\n");
  faults.fail(os::FileOp::Read, 1, 1000 + EIO);
  EXPECT_EQ(code_of([&] {
              os::TextFileIn in(faults, target);
              in.reader().read_line(20);
            }),
            1000 + EIO);
}

TEST_F(TextIoTest, ReplacingFileSwapsInTheNewContentsAndLeavesNoTemporary) {
  write_file(target, "old\r\n");
  {
    os::ReplacingFile out(posix, target);
    out.append("new");
    out.append("\r\n");
    EXPECT_EQ(read_file(target), "old\r\n");  // nothing changes before the commit
    out.commit();
  }
  EXPECT_EQ(read_file(target), "new\r\n");
  EXPECT_EQ(files(), std::vector<std::string>{"QA.CTL"});

  os::write_whole_file(posix, dir.file("QA_fld1.CTL"), "x\r\n");  // a missing target is created
  EXPECT_EQ(read_file(dir.file("QA_fld1.CTL")), "x\r\n");
}

TEST_F(TextIoTest, WriteAtPlacesBytesInTheNewFile) {
  {
    os::ReplacingFile out(posix, target);
    out.append("aaaaaa");
    out.write_at(2, "XY");
    out.append("b");
    out.commit();
  }
  EXPECT_EQ(read_file(target), "aaXYaab");
}

// A posix layer that notes where each write went.
class WriteLog : public os::PosixFileLayer {
 public:
  int write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) override {
    writes.emplace_back(offset, n);
    return os::PosixFileLayer::write_at(handle, offset, buf, n);
  }
  std::vector<std::pair<std::int64_t, std::size_t>> writes;
};

TEST_F(TextIoTest, ALargeFileIsWrittenInWholeAlignedStretches) {
  constexpr std::size_t kStretch = os::kHugeStretch;
  // Pieces small and large, none lined up with a stretch.
  const std::size_t sizes[] = {1, kStretch - 1, 5, 2 * kStretch + 3, 340, 3 * kStretch, 7, kStretch + 1};
  std::string all;
  WriteLog log;
  {
    os::ReplacingFile out(log, target);
    char fill = 'a';
    for (const std::size_t n : sizes) {
      const std::string piece(n, fill++);
      out.append(piece);
      all += piece;
    }
    out.commit();
  }
  EXPECT_TRUE(read_file(target) == all);
  ASSERT_FALSE(log.writes.empty());
  std::int64_t end = 0;
  for (std::size_t i = 0; i < log.writes.size(); ++i) {
    const auto [offset, n] = log.writes[i];
    EXPECT_EQ(offset, end) << "write " << i;
    if (i + 1 < log.writes.size()) {
      EXPECT_EQ(n % kStretch, 0u) << "write " << i;
    }
    end = offset + static_cast<std::int64_t>(n);
  }
  EXPECT_EQ(end, static_cast<std::int64_t>(all.size()));
}

TEST_F(TextIoTest, AFailureBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* name;
    os::FileOp op;
    int nth;  // of the calls of op that the rewrite makes
    int code;
  };
  const Case cases[] = {
      {"write", os::FileOp::Write, 1, os::kDiskFull},
      {"flush", os::FileOp::Sync, 1, 1000 + EIO},
      {"close", os::FileOp::Close, 1, 1000 + EIO},  // the old file stays open until the rename
      {"rename", os::FileOp::Rename, 1, os::kAccessDenied},
  };
  for (const Case& c : cases) {
    write_file(target, "old\r\n");
    faults.clear();
    faults.fail(c.op, c.nth, c.code);
    EXPECT_EQ(code_of([&] { os::write_whole_file(faults, target, "new\r\n"); }), c.code) << c.name;
    EXPECT_EQ(read_file(target), "old\r\n") << c.name;
    EXPECT_EQ(files(), std::vector<std::string>{"QA.CTL"}) << c.name;
  }
}

TEST_F(TextIoTest, TargetThatCannotBeOpenedForWritingIsRefused) {
  write_file(target, "old\r\n");
  faults.fail(os::FileOp::Open, 1, os::kAccessDenied);
  EXPECT_EQ(code_of([&] { os::write_whole_file(faults, target, "new\r\n"); }), os::kAccessDenied);
  EXPECT_EQ(read_file(target), "old\r\n");
  EXPECT_EQ(files(), std::vector<std::string>{"QA.CTL"});
  EXPECT_NO_THROW(os::check_writable_or_missing(posix, dir.file("missing.CTL")));
}

TEST_F(TextIoTest, UnfinishedRewriteIsDroppedWithoutCommit) {
  write_file(target, "old\r\n");
  {
    os::ReplacingFile out(posix, target);
    out.append("half");
    EXPECT_TRUE(file_exists(out.temp_name()));
  }
  EXPECT_EQ(read_file(target), "old\r\n");
  EXPECT_EQ(files(), std::vector<std::string>{"QA.CTL"});
}

// A backup that takes a while (a copy to another disk) while another program renames a
// new file over the target: the newcomer is kept, and the temporary goes.
TEST_F(TextIoTest, AFileRenamedOverTheTargetDuringTheBackupIsKept) {
  write_file(target, "old\r\n");
  struct Renamer : os::KeepHook {
    std::string target;
    bool told_not_replaced = false;
    bool keep(const std::string&, std::string_view, os::Keeping) override {
      write_file(target + ".other", "theirs\r\n");
      std::filesystem::rename(target + ".other", target);
      return true;
    }
    void not_replaced() override { told_not_replaced = true; }
  } hook;
  hook.target = target;
  os::FileId id;
  ASSERT_EQ(posix.identity(target, id), 0);
  EXPECT_EQ(code_of([&] {
              os::ReplacingFile out(posix, target);
              out.expect_target(id, 5);
              out.keep_before_rename(&hook, target, "compact");
              out.append("ours\r\n");
              out.commit();
            }),
            os::kFileReplaced);
  EXPECT_EQ(read_file(target), "theirs\r\n");
  EXPECT_TRUE(hook.told_not_replaced);
  EXPECT_EQ(files(), std::vector<std::string>{"QA.CTL"});
}

TEST(LeftoverNames, OnlyTheTemporariesOfARewriteAreTaken) {
  struct Case {
    const char* name;
    const char* end;
    bool temporary;
  } const cases[] = {
      {"QA.QAF.a1B2c3.tmp", "", true},      {"QA.CTL.ZZZZZZ.tmp", "", true},
      {"1-2.idx.abcdef.tmp", ".idx", true}, {"QA.QAF.a1B2c3.tmp", ".idx", false},
      {"QA.QAF.a1B2c.tmp", "", false},      {"QA.QAF.a1B2c3!.tmp", "", false},
      {".a1B2c3.tmp", "", false},           {"notes.tmp", "", false},
      {"QA.QAF.a-B2c3.tmp", "", false},     {"QA.QAF.journal", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(os::temporary_name(c.name, c.end), c.temporary) << c.name << " " << c.end;
}

}  // namespace

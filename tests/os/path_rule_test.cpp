/*
 * Checks the path helpers by string results alone: finding where the file name starts, joining a
 * name to the current directory, and taking the folder from a path. The directory is supplied by a
 * small subclass of the real file layer, so the process never has to change its own.
 */
#include "os/path_rule.h"

#include <gtest/gtest.h>

namespace {

// The real file layer, standing in a chosen working directory.
class FolderLayer : public os::PosixFileLayer {
 public:
  explicit FolderLayer(std::string dir) : dir_(std::move(dir)) {}
  std::string current_dir() override { return dir_; }

 private:
  std::string dir_;
};

TEST(PathRule, ReadFilenameFindsTheTail) {
  struct Case {
    const char* path;
    const char* tail;
  };
  // The tail keeps its separator, and the last one wins: "/a:b/QA.QAF" splits at offset 4, not at
  // the colon. Without a separator the offset is 0, also for an empty path.
  const Case cases[] = {
      {"/data/QA.QAF", "/QA.QAF"},     {"C:\\DATA\\QA.QAF", "\\QA.QAF"}, {"A:QA.QAF", ":QA.QAF"},
      {"QA.QAF", "QA.QAF"},            {"/QA.QAF", "/QA.QAF"},           {"/a:b/QA.QAF", "/QA.QAF"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string_view path = c.path;
    EXPECT_EQ(path.substr(os::read_filename(path)), c.tail) << c.path;
  }
}

TEST(PathRule, FullPathJoinsWithOneSlash) {
  struct Case {
    std::string dir;
    std::string full;
  };
  const std::string deep = "/" + std::string(199, 'd');  // 200 bytes: never cut
  // Only the root gets no added slash; a trailing backslash does not count as one.
  const Case cases[] = {
      {"/", "/QA.QAF"},
      {"/work", "/work/QA.QAF"},
      {"/work/sub", "/work/sub/QA.QAF"},
      {deep, deep + "/QA.QAF"},
      // A folder whose name holds the file name is still the folder.
      {"/data/QA.QAF", "/data/QA.QAF/QA.QAF"},
      {"/data/QA.QAF.old", "/data/QA.QAF.old/QA.QAF"},
      {"/data/x\\", "/data/x\\/QA.QAF"},
  };
  for (const Case& c : cases) {
    FolderLayer fs(c.dir);
    EXPECT_EQ(os::full_path(fs, "QA.QAF"), c.full) << c.dir;
  }
}

TEST(PathRule, FolderOf) {
  EXPECT_EQ(os::folder_of("/a/b/QA.QAF"), "/a/b");
  EXPECT_EQ(os::folder_of("/QA.QAF"), "/");
  EXPECT_EQ(os::folder_of("QA.QAF"), ".");
}

}  // namespace

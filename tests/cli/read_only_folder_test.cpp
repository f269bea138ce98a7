// The commands that only read work on a folder that cannot be written, on a read-only
// mount and on a full disk, also with definition files missing: they answer as on a
// writable folder and write nothing; the commands that write are refused with the
// folder's code. Mounting needs the superuser: without it the tests are skipped.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::ToolRun;

ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const char* const kReaders[] = {"check", "count", "classes", "list --class 1", "list --k1 apple",
                                "show 1 --class 1", "preset 1", "count --json"};

class UnwritableFolder : public testing_support::InWorkDir {
 protected:
  void TearDown() override {
    if (mounted_) ::umount2(dir.file("there").c_str(), MNT_DETACH);
  }
  static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  // A folder of cards, some definition files missing, in `folder`.
  static void fill(const std::string& folder) {
    ASSERT_EQ(mogura("-C " + folder + " new").code, 0);
    for (const char* s : {"apple", "pear", "apple pie"}) {
      ASSERT_EQ(mogura("-C " + folder + " add --class 1 --subject '" + std::string(s) + "'").code, 0);
    }
    std::filesystem::remove(folder + "/QA_fld1.CTL");
    std::filesystem::remove(folder + "/QA_fld4.CTL");
  }

  // Every reader on `there` answers as on `here`, and `there` keeps its files.
  void readers_answer_as_on(const std::string& here) {
    const std::vector<std::string> before = names_in("there");
    for (const char* c : kReaders) {
      const ToolRun a = mogura("-C " + here + " --no-index " + c);
      const ToolRun b = mogura(std::string("-C there ") + c);
      EXPECT_EQ(b.code, a.code) << c << ": " << b.err;
      EXPECT_EQ(b.out, a.out) << c;
      EXPECT_EQ(b.err, a.err) << c;
    }
    EXPECT_EQ(names_in("there"), before);
  }

  bool mounted_ = false;
};

TEST_F(UnwritableFolder, ReadersWorkOnAReadOnlyMount) {
  ASSERT_EQ(mkdir("source", 0755), 0);
  ASSERT_EQ(mkdir("there", 0755), 0);
  fill("source");
  if (::mount(dir.file("source").c_str(), dir.file("there").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here";
  mounted_ = true;
  if (::mount(nullptr, dir.file("there").c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "cannot make the mount read-only";
  // The same files, read where they can be written and where they cannot.
  ASSERT_EQ(mkdir("copy", 0755), 0);
  for (const std::string& n : names_in("source")) std::filesystem::copy_file("source/" + n, "copy/" + n);
  readers_answer_as_on("copy");
  for (const char* c : {"add --class 1 --subject x", "compact", "export --yes", "class add z"}) {
    const ToolRun w = mogura(std::string("-C there ") + c);
    EXPECT_EQ(w.code, 2) << c;
    EXPECT_EQ(w.err, "I/O ｴﾗｰ (150)\n") << c;
  }
}

TEST_F(UnwritableFolder, ReadersWorkOnASquashfsImage) {
  ASSERT_EQ(mkdir("source", 0755), 0);
  ASSERT_EQ(mkdir("there", 0755), 0);
  fill("source");
  // An hour old, so that an index may be made of it at once.
  ASSERT_TRUE(run("touch -d '1 hour ago' source/QA.QAF"));
  if (!run("mksquashfs source image.sqfs -noappend")) GTEST_SKIP() << "no mksquashfs (squashfs-tools)";
  if (!run("mount -o loop,ro image.sqfs there")) GTEST_SKIP() << "cannot mount a squashfs image here";
  mounted_ = true;
  readers_answer_as_on("source");
  // The index of a file on the image is made (in the user's cache) and read.
  const std::string cached = "env XDG_CACHE_HOME=" + dir.file("cache") + " " MOGURA_EXE;
  EXPECT_EQ(testing_support::run_tool(cached, "--make-index " + dir.file("there/QA.QAF")).code, 0);
  EXPECT_EQ(testing_support::run_tool(cached, "-C there list --k1 apple").out,
            mogura("-C source list --k1 apple --no-index").out);
}

TEST_F(UnwritableFolder, ReadersWorkOnAFullDisk) {
  ASSERT_EQ(mkdir("there", 0755), 0);
  if (::mount("tmpfs", dir.file("there").c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount";
  mounted_ = true;
  fill("there");
  ASSERT_EQ(mkdir("copy", 0755), 0);
  for (const std::string& n : names_in("there")) std::filesystem::copy_file("there/" + n, "copy/" + n);
  {
    // The disk filled to its last byte.
    std::string block(4096, 'x');
    FILE* f = std::fopen("there/filler", "wb");
    ASSERT_NE(f, nullptr);
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    for (std::size_t n = 512; n >= 1; n /= 2) {
      f = std::fopen("there/filler", "ab");
      while (std::fwrite(block.data(), 1, n, f) == n && std::fflush(f) == 0) {
      }
      std::fclose(f);
    }
  }
  readers_answer_as_on("copy");
  const ToolRun w = mogura("-C there add --class 1 --subject x");
  EXPECT_EQ(w.code, 2);
  EXPECT_EQ(w.err, "ﾃﾞｨｽｸがいっぱいです\n");
}

}  // namespace

// The tool with its search index: made behind a command, read by the next, and never
// the cause of a different answer than the walk's (--no-index).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/program.h"
#include "support/scripted_host.h"
#include "search/listing.h"
#include "store/quiz_record.h"
#include "support/counting_source.h"
#include "support/index_waits.h"
#include "support/run_tool.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

testing_support::ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

class IndexedTool : public testing_support::InWorkDir {
 protected:
  void SetUp() override {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Each test its own cache folder, inside its working folder.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1), 0);
    old_cache_ = cache ? cache : "";
    had_cache_ = cache != nullptr;
  }
  void TearDown() override {
    if (had_cache_) setenv("XDG_CACHE_HOME", old_cache_.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
  }

  // Cards of class 1 whose subjects hold the words in turn, then the end marker.
  void write_cards(int n) {
    const char* words[] = {"apple pie", "ｱｯﾌﾟﾙ", "アップル", "pear", "ＡＰＰＬＥ", "もぐら探検", "zebra"};
    std::string bytes;
    const auto put = [&](const store::QuizRecord& r) {
      const auto b = r.encoded();
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    };
    store::QuizRecord head;
    head.kind = store::kHeader;
    head.next = 1;
    head.blank_texts();
    put(head);
    for (int i = 1; i <= n + 1; ++i) {
      store::QuizRecord r;
      r.blank_texts();
      r.kind = i <= n ? store::kCard : store::kEndMarker;
      r.next = i + 1;
      r.code = i <= n ? 11 : 0;
      if (i <= n) r.subject.assign(text::sj(words[i % 7]) + " " + std::to_string(i));
      put(r);
    }
    write_file("QA.QAF", bytes);
  }

  bool index_made() { return testing_support::index_made(dir.file("cache")); }

  // The index's name for the file at `path` (links followed).
  std::string index_name(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    char name[64];
    std::snprintf(name, sizeof name, "/%llx-%llx.idx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return dir.file("cache/mogura") + name;
  }
  std::vector<std::string> cache_files() {
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir.file("cache/mogura"))) return names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("cache/mogura")))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The maker run in the foreground on QA.QAF, as the tool starts it behind a command.
  testing_support::ToolRun make_index(const std::string& more = "") {
    return mogura("--make-index " + dir.file("QA.QAF") + more);
  }

  // Past the time within which a write could hide from an index made now.
  static void let_the_file_settle() { testing_support::let_the_file_settle("QA.QAF"); }

 private:
  std::string old_cache_;
  bool had_cache_ = false;
};

// The index the maker process behind a command writes is the one the next start-up and
// search are served by, and they answer as the walk does.
TEST_F(IndexedTool, TheIndexMadeBehindACommandGivesTheWalksAnswers) {
  write_cards(300);
  let_the_file_settle();
  const std::string walked = mogura("list --k1 apple").out;
  ASSERT_TRUE(index_made());
  {
    host::ScriptedHost host;
    app::Program program(os::posix_file_layer(), host);
    program.use_search_index();
    ASSERT_EQ(program.open_data_file_at_start(), store::WalkResult::Loaded);
    EXPECT_FALSE(program.file.chain_order()) << "start-up walked the chain: the index made does not hold";
    testing_support::CountingSource counting(*program.search_index);
    search::SearchState state;
    search::file_read_quiz(program.file, program.index, program.defs, state, {"apple", "", ""}, 0, &counting);
    EXPECT_EQ(counting.served, 1) << "the index made did not serve the search";
  }
  const char* searches[] = {"list --k1 apple", "list --k1 apple --aimai", "list --k1 PEAR --k2 apple --and",
                            "list --k1 もぐら探検", "list --k1 zeb --k2 ｱｯﾌﾟﾙ --aimai", "list --class 1", "count"};
  for (const char* s : searches) {
    const testing_support::ToolRun plain = mogura(std::string(s) + " --no-index");
    const testing_support::ToolRun indexed = mogura(s);
    EXPECT_EQ(indexed.out, plain.out) << s;
    EXPECT_EQ(indexed.code, plain.code) << s;
  }
  EXPECT_EQ(mogura("list --k1 apple").out, walked);
}

TEST_F(IndexedTool, AChangeBehindItsBackIsListedAsItIsNow) {
  write_cards(100);
  let_the_file_settle();
  mogura("count");
  ASSERT_TRUE(index_made());
  struct stat before;
  ASSERT_EQ(stat("QA.QAF", &before), 0);
  // Record 5's subject becomes "zebra" with the size and the modification time as they were.
  std::string bytes = read_file("QA.QAF");
  bytes.replace(5 * store::kRecordSize + 33, 6, "\x05zebra");
  write_file("QA.QAF", bytes);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "QA.QAF", times, 0), 0);
  const testing_support::ToolRun now = mogura("list --k1 zebra");
  EXPECT_EQ(now.out, mogura("list --k1 zebra --no-index").out);
  EXPECT_NE(now.out.find("\tzebra\t5\n"), std::string::npos) << now.out;
}

TEST_F(IndexedTool, EveryCommandTakesNoIndex) {
  write_cards(20);
  for (const char* c : {"count", "check", "classes", "list --k1 apple", "show 1 --k1 apple", "preset 1",
                        "export --yes", "compact", "import QA.CSV --yes", "new --yes"}) {
    EXPECT_NE(mogura(std::string(c) + " --no-index").code, 64) << c;
    EXPECT_NE(mogura(std::string("--no-index ") + c).code, 64) << "before " << c;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("cache/mogura")));
}

// A link planted under the index's name is replaced by the index, never written through.
TEST_F(IndexedTool, ALinkPlantedAtTheIndexsNameIsNeverWrittenThrough) {
  write_cards(50);
  let_the_file_settle();
  ASSERT_EQ(std::filesystem::create_directories(dir.file("cache/mogura")), true);
  write_file("victim", "the user's own file");
  const std::string name = index_name("QA.QAF");
  ASSERT_EQ(symlink(dir.file("victim").c_str(), name.c_str()), 0);
  EXPECT_EQ(make_index().code, 0);
  EXPECT_EQ(read_file("victim"), "the user's own file");
  struct stat st {};
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(mogura("list --k1 apple").out, mogura("list --k1 apple --no-index").out);
}

// A QA.QAF that is a link gets the index of the file it names, made behind a command.
TEST_F(IndexedTool, ALinkedDataFileIsIndexedUnderTheFileItNames) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  write_cards(80);
  ASSERT_EQ(rename("QA.QAF", "real/cards.QAF"), 0);
  ASSERT_EQ(symlink("real/cards.QAF", "QA.QAF"), 0);
  let_the_file_settle();
  mogura("count");
  ASSERT_TRUE(index_made());
  EXPECT_TRUE(std::filesystem::exists(index_name("real/cards.QAF")));
  EXPECT_EQ(mogura("list --k1 zebra").out, mogura("list --k1 zebra --no-index").out);
}

// The maker ended at each of its steps: the commands after it answer as the walk does,
// nothing half made is believed or left for long, and the next maker makes it whole.
TEST_F(IndexedTool, AMakerKilledAtAnyStepLeavesTheWalkOrAWholeIndex) {
  write_cards(400);
  let_the_file_settle();
  const std::string walked = mogura("list --k1 apple --no-index").out;
  for (int step = 1; step <= 4; ++step) {
    for (const std::string& f : cache_files()) std::filesystem::remove(dir.file("cache/mogura/" + f));
    const testing_support::ToolRun killed = make_index(" --halt-at " + std::to_string(step));
    EXPECT_EQ(killed.code, 128 + 9) << "step " << step;  // SIGKILL, as the shell tells it
    const std::vector<std::string> left = cache_files();
    const bool whole = std::find(left.begin(), left.end(), index_name("QA.QAF").substr(dir.file("cache/mogura/").size())) != left.end();
    EXPECT_EQ(whole, step == 4) << "step " << step;
    EXPECT_EQ(mogura("list --k1 apple --no-index").out, walked) << "step " << step;
    EXPECT_EQ(mogura("--no-index count").code, 0);
    // Another maker after it: the temporary of the killed one goes, the index is made.
    EXPECT_EQ(make_index().code, step == 4 ? 1 : 0) << "step " << step;
    EXPECT_EQ(mogura("list --k1 apple").out, walked) << "step " << step;
    for (const std::string& f : cache_files()) {
      EXPECT_TRUE(f == "making.lock" || f.ends_with(".idx")) << "step " << step << ": " << f;
    }
  }
}

// On FAT, mounted through FUSE as a user may mount a stick, the change time is the
// modification time: an edit with the time put back would hide, so no index is made there.
TEST_F(IndexedTool, NoIndexIsMadeOfAFileOnFat) {
  ASSERT_EQ(mkdir("stick", 0755), 0);
  const auto run = [](const std::string& c) { return std::system((c + " >/dev/null 2>&1").c_str()) == 0; };
  if (!run("truncate -s 8M fat.img && mkfs.vfat fat.img")) GTEST_SKIP() << "no mkfs.vfat (dosfstools)";
  if (!run("fusefat -o rw+ fat.img stick")) GTEST_SKIP() << "cannot mount FAT through fusefat";
  struct Unmount {
    ~Unmount() { std::system("fusermount -u stick >/dev/null 2>&1 || umount -l stick >/dev/null 2>&1"); }
  } unmount;
  write_cards(30);
  write_file("stick/QA.QAF", read_file("QA.QAF"));
  // An hour old: past any granularity of the stick's clock, so only its kind decides.
  ASSERT_TRUE(run("touch -d '1 hour ago' stick/QA.QAF"));
  const testing_support::ToolRun made = mogura("--make-index " + dir.file("stick/QA.QAF"));
  EXPECT_EQ(made.code, 1);
  for (const std::string& f : cache_files()) EXPECT_FALSE(f.ends_with(".idx")) << f;
  EXPECT_EQ(mogura("-C stick list --k1 apple").out, mogura("-C stick list --k1 apple --no-index").out);
}

}  // namespace

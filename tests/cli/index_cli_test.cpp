// The tool with its search index: made behind a command, read by the next, and never
// the cause of a different answer than the walk's (--no-index).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/program.h"
#include "host/scripted_host.h"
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
    app::Program program(store::posix_file_layer(), host);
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

}  // namespace

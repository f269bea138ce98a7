// Backups a user can rely on, through the real mogura: every edit undone byte for byte
// (the edits in place through the before-images their change hands the keeper), backups
// that are not as they were made refused, a budget held, a clock set wrong, a moved
// folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_place.h"
#include "backup/keeper.h"
#include "support/run_tool.h"
#include "support/sanitized.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::ToolRun;
using testing_support::write_file;

ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

constexpr std::array<const char*, 6> kFolderFiles{"QA.QAF",      "QA.CTL",      "QA_fld1.CTL",
                                                  "QA_fld2.CTL", "QA_fld3.CTL", "QA_fld4.CTL"};

// The six files of `folder`, each absent or its bytes.
using Files = std::array<std::optional<std::string>, 6>;
Files files_of(const std::string& folder) {
  Files files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string path = folder + "/" + kFolderFiles[i];
    if (testing_support::file_exists(path)) files[i] = read_file(path);
  }
  return files;
}

// The backups a listing shows, without its closing total line.
std::vector<std::string> backup_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    if (line.rfind("total\t", 0) != 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

class TrustedBackups : public InWorkDir {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("w");
    ASSERT_EQ(mogura("-C w new --yes").code, 0);
    for (const char* card : {"--class 1 --subject a", "--class 1 --subject b", "--class 2 --subject c"}) {
      ASSERT_EQ(mogura(std::string("-C w add ") + card).code, 0);
    }
    // Every edit keeps a backup: the cards made here are the starting state, not steps.
    std::filesystem::remove_all(*backup::backups_root());
  }
  // An edit written in place: its transaction hands what it overwrites to the keeper.
  void edit_in_place(const std::string& args) {
    const Files before = files_of("w");
    const ToolRun run = mogura("-C w " + args);
    ASSERT_EQ(run.code, 0) << args << ": " << run.err;
    ASSERT_NE(before, files_of("w")) << args;
  }
  std::vector<std::string> listed() { return backup_lines(mogura("-C w backups").out); }

  std::vector<std::string> warnings;
  backup::Keeper keeper{os::posix_file_layer(), backup::backups_root(), [] { return backup::Clock::now(); },
                        [this](const std::string& t) { warnings.push_back(t); }, [] { return -1; }};
};

TEST_F(TrustedBackups, EveryEditIsUndoneByteForByte) {
  // Each step, and the folder as it was before it. A compaction in between makes a full
  // backup, over which the older changes are undone.
  const std::vector<std::string> steps{"add --class 1 --subject d --body new",
                                       "insert 2 --class 1 --subject inserted",
                                       "modify 2 --class 1 --body changed",
                                       "compact",
                                       "modify 3 --class 1 --set-class 2",
                                       "class add Extra",
                                       "class insert 1 First",
                                       "delete 2 --class 2",
                                       "class delete 3"};
  std::vector<Files> before;
  for (const std::string& step : steps) {
    before.push_back(files_of("w"));
    const bool whole_file = step == "compact" || step.rfind("delete", 0) == 0 || step.rfind("class delete", 0) == 0;
    if (whole_file) {
      ASSERT_EQ(mogura("-C w " + step).code, 0) << step;
    } else {
      edit_in_place(step);
    }
  }
  const Files last = files_of("w");
  const std::vector<std::string> lines = listed();
  ASSERT_EQ(lines.size(), steps.size());
  EXPECT_NE(lines.back().find("\tadd\tchanges\t"), std::string::npos) << lines.back();
  EXPECT_NE(lines[steps.size() - 4].find("\tcompact\tfull\t"), std::string::npos);
  // Backup n (1 the newest) gives back the folder before step size-n. Each restore keeps
  // the state it replaced as the newest backup, so the numbers move on by one; and as
  // that backup is full, the older changes are undone over it.
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    const ToolRun restored = mogura("-C w restore " + std::to_string(2 * n - 1));
    ASSERT_EQ(restored.code, 0) << steps[steps.size() - n] << ": " << restored.err;
    EXPECT_TRUE(files_of("w") == before[steps.size() - n]) << "undoing " << steps[steps.size() - n];
  }
  ASSERT_EQ(mogura("-C w restore " + std::to_string(steps.size())).code, 0);
  EXPECT_TRUE(files_of("w") == last);
}

TEST_F(TrustedBackups, ABackupNotAsItWasMadeIsRefusedAndTheFolderStaysAsItWas) {
  edit_in_place("add --class 1 --subject d");
  ASSERT_EQ(mogura("-C w compact").code, 0);
  const Files now = files_of("w");
  const std::string full = mogura("-C w backups --json").out;
  const std::string backups = dir.data_home() + "/mogura/backups";
  const std::string folder = std::filesystem::directory_iterator(backups)->path().string();
  const std::string compacted = folder + "/0000000002", changes = folder + "/0000000001";
  const std::string original = read_file(compacted + "/QA.QAF");
  write_file("elsewhere", original);
  const struct {
    const char* what;
    std::string path;
    std::function<void()> spoil;
    const char* told;
  } cases[] = {
      {"cut", compacted + "/QA.QAF", [&] { write_file(compacted + "/QA.QAF", original.substr(0, 340)); },
       "作られたときと違う"},
      {"empty", compacted + "/QA.QAF", [&] { write_file(compacted + "/QA.QAF", ""); }, "作られたときと違う"},
      {"a link", compacted + "/QA.QAF",
       [&] {
         std::filesystem::remove(compacted + "/QA.QAF");
         std::filesystem::create_symlink(dir.file("elsewhere"), compacted + "/QA.QAF");
       },
       "リンクか特殊なファイル"},
      {"a FIFO", compacted + "/QA.CTL", [&] { ASSERT_EQ(mkfifo((compacted + "/QA.CTL.x").c_str(), 0600), 0); },
       "リンクか特殊なファイル"},
      {"changed old records", changes + "/QA.QAF.before",
       [&] {
         std::string bytes = read_file(changes + "/QA.QAF.before");
         bytes[20] ^= 1;
         write_file(changes + "/QA.QAF.before", bytes);
       },
       "作られたときと違う"},
  };
  for (const auto& c : cases) {
    const std::string kept = read_file(c.path);
    c.spoil();
    for (const char* number : {"1", "2"}) {
      // A full backup that is as made may still be restored while the older is spoilt.
      if (std::string(number) == "1" && std::string(c.what) == "changed old records") continue;
      const ToolRun refused = mogura(std::string("-C w restore ") + number);
      EXPECT_EQ(refused.code, 1) << c.what << " " << number;
      EXPECT_NE(refused.err.find(c.told), std::string::npos) << c.what << ": " << refused.err;
      EXPECT_TRUE(files_of("w") == now) << c.what;
    }
    std::filesystem::remove(c.path);
    std::filesystem::remove(compacted + "/QA.CTL.x");
    write_file(c.path, kept);
  }
  EXPECT_EQ(mogura("-C w backups --json").out, full);  // a refusal keeps nothing
  ASSERT_EQ(mogura("-C w restore 2").code, 0);
}

TEST_F(TrustedBackups, TheBudgetHoldsOverAHundredChanges) {
  // About 0.7 MB of cards, a budget of 3 MB: some four full backups.
  std::string csv;
  for (int i = 1; i <= 2000; ++i) csv += "2, 1,1,n,t,subject " + std::to_string(i) + ",body\r\n";
  write_file("w/cards.csv", csv);
  const std::string env = "env MOGURA_BACKUP_BUDGET=3M " MOGURA_EXE " -C w ";
  ASSERT_EQ(testing_support::run_tool(env, "import cards.csv --yes").code, 0);
  const std::int64_t budget = 3 << 20;
  for (int i = 0; i < 100; ++i) {
    // Full backups (compactions, deletions) and backups of changes in turn.
    if (i % 3 == 2) {
      setenv("MOGURA_BACKUP_BUDGET", "3M", 1);
      edit_in_place("modify 2 --class 1 --body b" + std::to_string(i));
      unsetenv("MOGURA_BACKUP_BUDGET");
    } else {
      const ToolRun run = testing_support::run_tool(env, i % 3 ? "delete 2 --class 1" : "compact");
      ASSERT_EQ(run.code, 0) << run.err;
    }
    if (i % 5 != 4) continue;
    const ToolRun listed = testing_support::run_tool(env, "backups");
    const std::size_t total_at = listed.out.find("total\t");
    ASSERT_NE(total_at, std::string::npos);
    const std::int64_t total = std::stoll(listed.out.substr(total_at + 6));
    const std::vector<std::string> lines = backup_lines(listed.out);
    ASSERT_GE(lines.size(), std::min<std::size_t>(3, static_cast<std::size_t>(i) + 2)) << i;
    // Over the budget only as far as the newest three take it.
    std::int64_t newest = 0;
    for (std::size_t k = 0; k < 3 && k < lines.size(); ++k) newest += std::stoll(lines[k].substr(lines[k].rfind('\t') + 1));
    EXPECT_LE(total, std::max(budget, newest)) << i << "\n" << listed.out;
  }
  EXPECT_TRUE(warnings.empty());
  // The newest are whole: the last compaction's comes back.
  const Files now = files_of("w");
  ASSERT_EQ(mogura("-C w restore 2").code, 0);
  ASSERT_EQ(mogura("-C w restore 1").code, 0);
  EXPECT_TRUE(files_of("w") == now);
}

TEST_F(TrustedBackups, AClockSetWrongDecidesNothing) {
#ifdef MOGURA_SANITIZED
  // libfaketime's clock_gettime looks its real one up with dlsym, which allocates; the
  // sanitizer's allocator asks the clock while it holds its own lock, and the program can
  // wait on itself before main. The plain build runs this case.
  GTEST_SKIP() << "faketime under a sanitizer can hang before main";
#endif
  // Twenty backups made four years ahead, then the clock put right.
  for (int i = 0; i < 20; ++i) {
    const ToolRun run = testing_support::run_tool("faketime -f +1460d " MOGURA_EXE, "-C w compact");
    if (run.code != 0 && i == 0) GTEST_SKIP() << "no faketime here: " << run.err;
    ASSERT_EQ(run.code, 0) << run.err;
  }
  std::vector<Files> before;
  const int cards = std::stoi(mogura("-C w count").out);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(mogura("-C w add --class 1 --subject x" + std::to_string(i)).code, 0);
    before.push_back(files_of("w"));
    ASSERT_EQ(mogura("-C w compact").code, 0);
  }
  // Each add kept what it overwrote too: the compactions are looked at.
  std::vector<std::string> lines;
  for (const std::string& line : listed()) {
    if (line.find("\tcompact\t") != std::string::npos) lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 20u);
  // The five newest are the five made last, whatever their times say.
  for (int n = 1; n <= 5; ++n) {
    EXPECT_NE(lines[static_cast<std::size_t>(n - 1)].find("\t" + std::to_string(cards + 6 - n) + "\tcompact"),
              std::string::npos)
        << lines[static_cast<std::size_t>(n - 1)];
  }
  ASSERT_EQ(mogura("-C w restore 1").code, 0);
  EXPECT_TRUE(files_of("w") == before.back());
}

TEST_F(TrustedBackups, AMovedFolderKeepsItsBackupsAndAnotherFoldersCanBeRestored) {
  ASSERT_EQ(mogura("-C w compact").code, 0);
  const Files before_compact = [&] {
    const std::string out = mogura("-C w backups --json").out;
    const std::size_t at = out.find("\"path\":\"") + 8;
    return files_of(out.substr(at, out.find('"', at) - at));
  }();
  std::filesystem::rename("w", "cards-2026");
  const std::vector<std::string> moved = backup_lines(mogura("-C cards-2026 backups").out);
  ASSERT_EQ(moved.size(), 1u);
  // What came after the move is kept with what came before.
  ASSERT_EQ(mogura("-C cards-2026 add --class 1 --subject z").code, 0);
  ASSERT_EQ(mogura("-C cards-2026 compact").code, 0);
  // The add's and the compaction's.
  EXPECT_EQ(backup_lines(mogura("-C cards-2026 backups").out).size(), 3u);

  // A copy is another folder: it has none of its own, but takes one of the first's.
  std::filesystem::copy("cards-2026", "copy");
  EXPECT_EQ(mogura("-C copy backups").code, 1);
  const std::vector<std::string> every = backup_lines(mogura("backups --all").out);
  ASSERT_EQ(every.size(), 3u);
  for (const std::string& line : every) EXPECT_NE(line.find("\t" + dir.file("cards-2026")), std::string::npos) << line;
  ASSERT_EQ(mogura("-C copy restore 3 --from " + dir.file("cards-2026")).code, 0);
  EXPECT_TRUE(files_of("copy") == before_compact);
  // The copy kept the state the restore replaced, among its own.
  EXPECT_EQ(backup_lines(mogura("-C copy backups").out).size(), 1u);
  // A folder that is gone is found by the path its backups name.
  std::filesystem::remove_all("cards-2026");
  const std::string all = mogura("backups --all").out;
  EXPECT_NE(all.find("(gone)"), std::string::npos) << all;
  EXPECT_EQ(mogura("-C copy restore 1 --from " + dir.file("cards-2026")).code, 0);
  EXPECT_EQ(mogura("-C copy restore 1 --from " + dir.file("nowhere")).code, 1);
}

}  // namespace

// The real tool in a folder other programs use at the same time: two writers racing on
// an empty folder, a holder killed mid-run, signals that end a rewrite, too little
// memory, a new file renamed over QA.QAF while compaction runs, and a reader that waits
// for a writer at work.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "faults/fault_support.h"
#include "faults/held_tool.h"
#include "support/work_dir.h"

namespace {

using faults_test::start_tool;
using faults_test::wait_tool;
using testing_support::read_file;
using testing_support::temporaries;
using testing_support::write_file;

const std::string kInUse = "ﾌｧｲﾙへのｱｸｾｽが拒否されました\n";

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// `n` cards over 20 classes, each text naming `tag` and its number; every seventh is
// marked for deletion, so that compaction has work to do.
std::string cards_file(int n, const std::string& tag) {
  std::vector<store::QuizRecord> cards;
  cards.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    cards.push_back(faults_test::card(1 + i * 20 / n, tag + " subject " + std::to_string(i), tag + " body"));
    if (i % 7 == 3) cards.back().kind = store::kDeleted;
  }
  return faults_test::data_file_bytes(cards);
}

std::string cards_csv(int n, const std::string& tag) {
  std::string csv;
  for (int i = 0; i < n; ++i) {
    csv += "2," + std::to_string(1 + i * 20 / n) + ",1,note,a1," + tag + " " + std::to_string(i) + ",body\r\n";
  }
  return csv;
}

void empty_folder(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
}

class SharedFolder : public testing_support::InWorkDir {};

// Each import alone, then both at once into an empty folder, many times over: the
// folder ends with one import's file whole, and a refused import says the file is in use.
TEST_F(SharedFolder, TwoImportsIntoAnEmptyFolderNeverMixTheirFiles) {
  write_file("a.csv", cards_csv(30000, "a"));
  write_file("b.csv", cards_csv(20000, "b"));
  const std::string csv[2] = {dir.file("a.csv"), dir.file("b.csv")};
  std::string alone[2];
  for (int k = 0; k < 2; ++k) {
    empty_folder("race");
    ASSERT_EQ(faults_test::mogura("-C race import " + csv[k]).code, 0);
    alone[k] = read_file("race/QA.QAF");
  }
  for (int round = 0; round < 24; ++round) {
    empty_folder("race");
    const std::string err[2] = {"err0.txt", "err1.txt"};
    pid_t pid[2];
    for (int k = 0; k < 2; ++k) pid[k] = start_tool({"-C", "race", "import", csv[k], "--yes"}, err[k]);
    int code[2];
    for (int k = 0; k < 2; ++k) {
      const int status = wait_tool(pid[k]);
      ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
      code[k] = WEXITSTATUS(status);
      if (code[k] != 0) {
        EXPECT_EQ(code[k], 2) << "round " << round;
        EXPECT_EQ(read_file(err[k]), kInUse) << "round " << round;
      }
    }
    const std::string now = read_file("race/QA.QAF");
    EXPECT_TRUE(now == alone[0] || now == alone[1]) << "round " << round << ": a mix of " << now.size() << " bytes";
    if (code[0] != code[1]) {
      EXPECT_EQ(now, alone[code[0] == 0 ? 0 : 1]) << "round " << round;
    }
    EXPECT_TRUE(code[0] == 0 || code[1] == 0) << "round " << round;
    EXPECT_TRUE(temporaries("race").empty()) << "round " << round;
  }
}

// Every command that writes creates the definition files it misses: exports run side by
// side in a folder without them each export, and the files end as one run alone makes them.
TEST_F(SharedFolder, ParallelWritersCreateTheMissingDefinitionFilesWhole) {
  empty_folder("alone");
  ASSERT_EQ(faults_test::mogura("-C alone new").code, 0);
  const char* defs[] = {"QA.CTL", "QA_fld1.CTL", "QA_fld2.CTL", "QA_fld3.CTL", "QA_fld4.CTL"};
  for (int round = 0; round < 20; ++round) {
    empty_folder("race");
    std::filesystem::copy_file("alone/QA.QAF", "race/QA.QAF");
    std::vector<pid_t> pids;
    for (int k = 0; k < 4; ++k) pids.push_back(start_tool({"-C", "race", "export", "--yes"}, "err" + std::to_string(k)));
    // A writer that waited its second for the others and was refused is told so; the
    // others wrote. Which of them gets the folder is the machine's choice.
    int wrote = 0;
    for (int k = 0; k < 4; ++k) {
      const int status = wait_tool(pids[static_cast<std::size_t>(k)]);
      const std::string err = read_file("err" + std::to_string(k));
      ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
      if (WEXITSTATUS(status) == 0) {
        ++wrote;
      } else {
        EXPECT_EQ(WEXITSTATUS(status), 2) << "round " << round << ": " << err;
        EXPECT_NE(err.find("ﾌｧｲﾙへのｱｸｾｽが拒否されました"), std::string::npos) << "round " << round << ": " << err;
      }
    }
    EXPECT_GE(wrote, 1) << "round " << round;
    for (const char* name : defs) EXPECT_EQ(read_file(std::string("race/") + name), read_file(std::string("alone/") + name));
    EXPECT_TRUE(temporaries("race").empty());
  }
}

// A reader started while a writer holds the folder waits for it, says once why it stands
// still, and lists the cards when the writer lets the folder go. The writer is held at a
// system call until the reader has said it waits: no time is guessed.
TEST_F(SharedFolder, AReaderWaitsForTheWriterAndThenLists) {
  if (!faults_test::tracing_allowed()) GTEST_SKIP() << "the tool cannot be traced here";
  ASSERT_EQ(faults_test::mogura("new").code, 0);
  write_file("QA.QAF", cards_file(200, "held"));
  const faults_test::Run alone = faults_test::mogura("list --class 1 --all");
  ASSERT_EQ(alone.code, 0) << alone.err;
  ASSERT_NE(alone.out, "");
  faults_test::HeldTool writer({"compact"});
  ASSERT_TRUE(writer.run_until([](const auto& c) { return faults_test::temporary_made(c, "QA.QAF"); }));

  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err[1], 2);
    execl(MOGURA_EXE, "mogura", "list", "--class", "1", "--all", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  const std::string kWaits = "mogura: ほかのプログラムがこのフォルダに書き込み中です。終わるのを待っています\n";
  std::string said;
  char c = 0;
  while (said.find('\n') == std::string::npos && read(err[0], &c, 1) == 1) said += c;
  EXPECT_EQ(said, kWaits);

  EXPECT_EQ(writer.release_and_wait(), 0);
  while (read(err[0], &c, 1) == 1) said += c;
  close(err[0]);
  const int status = wait_tool(reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << said;
  EXPECT_EQ(said, kWaits);
  // Compaction keeps every listed card in its order; only the record numbers change.
  const auto cells = [](const std::string& listing) {
    std::string kept;
    for (std::size_t at = 0; at < listing.size();) {
      const std::size_t tab = listing.rfind('\t', listing.find('\n', at));
      kept += listing.substr(at, tab - at) + "\n";
      at = listing.find('\n', at) + 1;
    }
    return kept;
  };
  EXPECT_EQ(cells(read_file("out.txt")), cells(alone.out));
  EXPECT_EQ(cells(read_file("out.txt")), cells(faults_test::mogura("list --class 1 --all").out));
}

class LargeFolder : public testing_support::InWorkDir {
 protected:
  void SetUp() override {
    ASSERT_EQ(faults_test::mogura("new").code, 0);
    data = cards_file(kCards, "old");
    write_file("QA.QAF", data);
  }
#ifdef MOGURA_SANITIZED
  static constexpr int kCards = 20000;
#else
  static constexpr int kCards = 100000;
#endif
  std::string data;
};

// A holder killed with SIGKILL leaves no lock behind: the next command, run at once,
// counts the cards (waiting the moment the killed one takes to go), never 0.
TEST_F(LargeFolder, AKilledHolderLeavesNoLockBehind) {
  if (!faults_test::tracing_allowed()) GTEST_SKIP() << "the tool cannot be traced here";
  const std::string cards = faults_test::mogura("count").out;
  ASSERT_NE(cards, "0\n");
  for (int round = 0; round < 3; ++round) {
    write_file("QA.QAF", data);
    const std::set<std::string> before = names_in(".");
    faults_test::HeldTool tool({"compact"});
    // Killed while it holds the folder and writes its copy.
    ASSERT_TRUE(tool.run_until([](const auto& c) { return faults_test::temporary_made(c, "QA.QAF"); }));
    kill(tool.pid(), SIGKILL);
    const faults_test::Run count = faults_test::mogura("count");  // before the killed one is reaped
    tool.release_and_wait();
    EXPECT_EQ(count.code, 0) << count.err;
    EXPECT_EQ(count.out, cards);
    for (const std::string& name : names_in(".")) {
      if (!before.count(name)) unlink(name.c_str());
    }
  }
}

// SIGTERM or SIGINT in the middle of a rewrite: the temporary file goes, the old file stays.
TEST_F(LargeFolder, AnEndingSignalRemovesTheTemporaryFile) {
  if (!faults_test::tracing_allowed()) GTEST_SKIP() << "the tool cannot be traced here";
  ASSERT_EQ(faults_test::mogura("export").code, 0);
  write_file("in.csv", cards_csv(kCards, "in"));
  const std::string csv = read_file("QA.CSV");
  const struct {
    std::vector<std::string> args;
    const char* rewrites;
  } runs[] = {{{"compact"}, "QA.QAF"}, {{"import", "in.csv", "--yes"}, "QA.QAF"}, {{"export", "--yes"}, "QA.CSV"}};
  for (const auto& run : runs) {
    for (const int sig : {SIGTERM, SIGINT}) {
      const std::string where = run.args[0] + " signal " + std::to_string(sig);
      const std::set<std::string> before = names_in(".");
      faults_test::HeldTool tool(run.args);
      // Signalled the moment its temporary file is there.
      ASSERT_TRUE(tool.run_until([&](const auto& c) { return faults_test::temporary_made(c, run.rewrites); }))
          << where;
      kill(tool.pid(), sig);
      const int status = tool.release_and_wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << where << ": status " << status;
      EXPECT_EQ(names_in("."), before) << where;
      EXPECT_TRUE(read_file("QA.QAF") == data) << where << ": QA.QAF changed";
      EXPECT_TRUE(read_file("QA.CSV") == csv) << where << ": QA.CSV changed";
    }
  }
}

// Compaction while another program renames a new file over QA.QAF: the newcomer stays,
// and the compaction says the file was replaced.
TEST_F(LargeFolder, ANewFileRenamedOverTheDataFileDuringCompactionIsKept) {
  if (!faults_test::tracing_allowed()) GTEST_SKIP() << "the tool cannot be traced here";
  const std::string newcomer = cards_file(50, "new");
  write_file("new.QAF", newcomer);
  faults_test::HeldTool tool({"compact"}, "err.txt");
  // The rename lands while the compaction writes its copy.
  ASSERT_TRUE(tool.run_until([](const auto& c) { return faults_test::temporary_made(c, "QA.QAF"); }));
  ASSERT_EQ(rename("new.QAF", "QA.QAF"), 0);
  const int status = tool.release_and_wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(read_file("err.txt"), "ﾃﾞｰﾀﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑによって置き換えられました\n");
  EXPECT_TRUE(read_file("QA.QAF") == newcomer) << "the newcomer is lost";
  EXPECT_TRUE(temporaries().empty());
}

// Too little memory for export or compaction: each ends with a message and exit 2, its
// temporary file gone and the old file whole, or succeeds; never an abort.
TEST_F(LargeFolder, TooLittleMemoryEndsTheCommandWithAMessage) {
#ifdef MOGURA_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit here leaves";
#endif
  write_file("QA.QAF", cards_file(20000, "old"));
  const std::string old_qaf = read_file("QA.QAF");
  ASSERT_EQ(faults_test::mogura("export").code, 0);
  const std::string new_csv = read_file("QA.CSV");
  ASSERT_EQ(faults_test::mogura("compact").code, 0);
  const std::string new_qaf = read_file("QA.QAF");
  int out_of_memory = 0;
  for (int limit = 15000; limit <= 150000; limit += 15000) {
    for (const char* command : {"export --yes", "compact"}) {
      const bool compact = command[0] == 'c';
      write_file("QA.QAF", old_qaf);
      write_file("QA.CSV", "older\r\n");
      const std::string run = "ulimit -v " + std::to_string(limit) + "; exec " + MOGURA_EXE + " " + command +
                              " >/dev/null 2>err.txt";
      const int status = std::system(run.c_str());
      ASSERT_TRUE(WIFEXITED(status)) << command << " under " << limit << " KB";
      const int code = WEXITSTATUS(status);
      EXPECT_TRUE(temporaries().empty()) << command << " under " << limit << " KB";
      if (code == 0) {
        EXPECT_EQ(read_file(compact ? "QA.QAF" : "QA.CSV"), compact ? new_qaf : new_csv);
        continue;
      }
      ++out_of_memory;
      EXPECT_EQ(code, 2) << command << " under " << limit << " KB";
      EXPECT_EQ(read_file("err.txt"), "ﾒﾓﾘが足りません\n") << command << " under " << limit << " KB";
      EXPECT_EQ(read_file("QA.QAF"), old_qaf);
      EXPECT_EQ(read_file("QA.CSV"), "older\r\n");
    }
  }
  EXPECT_GT(out_of_memory, 0) << "no limit was low enough to matter";
}

}  // namespace

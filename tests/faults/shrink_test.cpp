// The real tool on a folder of many cards while another program (this test) cuts QA.QAF
// short, at moments spread over the run (held at a system call), many times. The tool never dies of it: it ends
// done (0), with its message (1), or with the I/O error's text (2); it leaves no copy
// written aside behind, and a command that failed changed none of the files it rewrites.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "faults/fault_support.h"
#include "os/io_result.h"
#include "faults/held_tool.h"
#include "support/sanitized.h"
#include "support/seeded_random.h"
#include "support/work_dir.h"
#include "text/cp932.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

#ifdef MOGURA_SANITIZED
constexpr int kCards = 10000;
#else
constexpr int kCards = 100000;
#endif
constexpr int kRounds = 16;  // cuts per command

std::set<std::string> files_here() {
  std::set<std::string> out;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") out.insert(n);
  }
  closedir(d);
  return out;
}

class ShrunkUnderTheTool : public testing_support::InWorkDir {
 protected:
  void SetUp() override {
    ASSERT_EQ(faults_test::mogura("new").code, 0);  // definition files in place
    std::vector<store::QuizRecord> cards;
    cards.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
      const std::string n = std::to_string(i);
      cards.push_back(faults_test::card(1 + i / (kCards / 50), "subject of card " + n, "body of card " + n));
      if (i % 9 == 4) cards.back().kind = store::kDeleted;
    }
    data = faults_test::data_file_bytes(cards);
  }
  void reset() const {
    write_file("QA.QAF", data);
    write_file("QA.CSV", kOldCsv);
  }

  static constexpr const char* kOldCsv = "old export\r\n";
  std::string data;
};

TEST_F(ShrunkUnderTheTool, NeverACrashAnIoErrorOnTheUsualRoadAndNoCopyLeft) {
  if (!faults_test::tracing_allowed()) GTEST_SKIP() << "the tool cannot be traced here";
  const std::vector<std::vector<std::string>> commands = {
      {"count"}, {"check"}, {"list", "--k1", "9999"}, {"export", "--yes"}, {"compact"}};
  const std::string io_text = text::to_utf8(os::standard_error_text(os::kReadPastEnd));
  // A cut that lands after the last read is found by the look at the file before the rename.
  const std::string replaced_text = text::to_utf8(os::standard_error_text(os::kFileReplaced));
  testing_support::SeededRandom random(20261220);
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    // The system calls the tool makes from the mapping of the data file to its end.
    reset();
    int calls = 0;
    {
      faults_test::HeldTool counted(args, "err.txt");
      bool mapped = false;
      counted.run_until([&](const faults_test::SystemCall& c) {
        calls += mapped && c.returned;
        mapped = mapped || faults_test::data_file_mapped(c);
        return false;
      });
      ASSERT_TRUE(mapped) << "the tool never mapped QA.QAF";
    }

    int ends[3] = {0, 0, 0};
    for (int k = 0; k < kRounds; ++k) {
      reset();
      const std::set<std::string> before = files_here();
      // The first cut comes right after the mapping, before any record is read; the others
      // after a number of the system calls that follow it, spread over the rest of the run.
      const int after = k == 0 ? 0 : std::uniform_int_distribution<int>(0, calls)(random);
      faults_test::HeldTool tool(args, "err.txt");
      int seen = -1;
      const bool held = tool.run_until([&](const faults_test::SystemCall& c) {
        if (seen < 0) {
          if (faults_test::data_file_mapped(c)) seen = 0;
        } else {
          seen += c.returned;
        }
        return seen == after;
      });
      // Half the cuts at a record's edge, half inside a record.
      std::int64_t cut = std::uniform_int_distribution<std::int64_t>(0, kCards)(random) * store::kRecordSize;
      if (k % 2) cut += 1 + k * 7;
      if (held) {
        ASSERT_EQ(::truncate("QA.QAF", cut), 0);
      }
      const int status = tool.release_and_wait();

      const std::string where = args[0] + " cut to " + std::to_string(cut) + " bytes after " + std::to_string(after) +
                                " system calls" + (held ? "" : " (it had ended: no cut)");
      ASSERT_FALSE(WIFSIGNALED(status)) << where << ": killed by signal " << WTERMSIG(status);
      const int code = WEXITSTATUS(status);
      ASSERT_TRUE(code >= 0 && code <= 2) << where << ": exit " << code << "\n" << read_file("err.txt");
      ++ends[code];
      std::set<std::string> left = files_here();
      for (const std::string& n : before) left.erase(n);
      left.erase("err.txt");
      EXPECT_TRUE(left.empty()) << where << ": left " << *left.begin();
      // Cut before any record is read, every command meets the cut.
      if (k == 0) {
        EXPECT_EQ(code, 2) << where << ": " << read_file("err.txt");
      }
      if (held && code == 2) {
        const std::string err = read_file("err.txt");
        EXPECT_TRUE(err.find(io_text) != std::string::npos || err.find(replaced_text) != std::string::npos)
            << where << ": " << err;
        EXPECT_EQ(read_file("QA.CSV"), kOldCsv) << where;
        EXPECT_TRUE(read_file("QA.QAF") == data.substr(0, static_cast<std::size_t>(cut))) << where << ": QA.QAF changed";
      }
    }
    std::cout << "[cuts] " << args[0] << ": " << kRounds << " runs of " << calls << " system calls after the mapping, "
              << ends[0] << " done, " << ends[1] << " with a message, " << ends[2] << " with the I/O error\n";
  }
}

}  // namespace

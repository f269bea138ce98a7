// The real tool killed with SIGKILL in the middle of compaction, import and export of a
// large file: the file it rewrites is always the complete old file or the complete new
// one, never a mix, so no card is ever missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "faults/fault_support.h"
#include "faults/held_tool.h"
#include "support/sanitized.h"
#include "support/work_dir.h"

namespace {

using faults_test::data_file_bytes;
using faults_test::start_tool;
using faults_test::wait_tool;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

// Under the sanitizers the tool runs several times slower; a quarter of the cards keeps
// the test as quick there, and the runs of the plain build cover the large file.
#ifdef MOGURA_SANITIZED
constexpr int kCards = 5000;
#else
constexpr int kCards = 20000;
#endif
constexpr int kKillPoints = 24;  // per command: half by system calls made, half by the size of the file written aside

// kCards cards in 20 classes; every seventh is marked for deletion, so that compaction
// has work to do.
std::string large_data_file() {
  std::vector<store::QuizRecord> cards;
  cards.reserve(kCards);
  for (int i = 0; i < kCards; ++i) {
    const std::string n = std::to_string(i);
    cards.push_back(faults_test::card(1 + i / (kCards / 20), "subject of card " + n, "body of card " + n));
    if (i % 7 == 3) cards.back().kind = store::kDeleted;
  }
  return data_file_bytes(cards);
}

// A text for import, one card a line.
std::string large_csv() {
  std::string csv;
  for (int i = 0; i < kCards; ++i) {
    csv += "2," + std::to_string(1 + i / (kCards / 20)) + ",1,note,a1,imported subject " + std::to_string(i) +
           ",imported body " + std::to_string(i) + "\r\n";
  }
  return csv;
}

// The size of the file the tool writes aside (its temporary file), -1 while there is none.
std::int64_t aside_size() {
  std::int64_t most = -1;
  for (const std::string& name : testing_support::temporaries()) {
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) most = std::max<std::int64_t>(most, st.st_size);
  }
  return most;
}

// What a SIGKILL leaves aside is nobody's: it goes before the next run.
void remove_temporaries() {
  for (const std::string& name : testing_support::temporaries()) unlink(name.c_str());
}

struct Outcomes {
  int tried = 0;
  int old_file = 0;
  int new_file = 0;
  int mixed = 0;
};

// Runs the tool once to the end for the new state and the number of system calls it
// makes, then kills it at kKillPoints moments; before each run `reset` puts the old state
// back.
Outcomes kill_at_many_points(const std::vector<std::string>& args, const std::string& target,
                             const std::function<void()>& reset) {
  reset();
  const std::string old_bytes = read_file(target);
  int calls = 0;
  faults_test::HeldTool counted(args);
  counted.run_until([&](const faults_test::SystemCall& c) {
    calls += c.returned;
    return false;
  });
  const int status = counted.release_and_wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " did not finish";
  const std::string new_bytes = read_file(target);
  EXPECT_NE(old_bytes, new_bytes);
  const std::int64_t full_size = static_cast<std::int64_t>(new_bytes.size());

  Outcomes o;
  for (int k = 0; k < kKillPoints; ++k) {
    reset();
    remove_temporaries();
    const int share = k / 2 + 1;  // of kKillPoints / 2 + 1
    if (k % 2 == 0) {
      // At a system call spread over the whole run, start-up included.
      faults_test::HeldTool tool(args);
      const int after = calls * share / (kKillPoints / 2 + 1);
      int seen = 0;
      tool.run_until([&](const faults_test::SystemCall& c) { return (seen += c.returned) >= after; });
      kill(tool.pid(), SIGKILL);
      tool.release_and_wait();
    } else {
      // The moment the file written aside has reached a share of its full size.
      const pid_t pid = start_tool(args);
      const std::int64_t at = full_size * share / (kKillPoints / 2 + 1);
      for (int polls = 0; polls < 200000 && aside_size() < at; ++polls) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) break;
        faults_test::sleep_us(20);
      }
      kill(pid, SIGKILL);
      wait_tool(pid);
    }
    ++o.tried;
    const std::string now = file_exists(target) ? read_file(target) : std::string();
    if (now == old_bytes) {
      ++o.old_file;
    } else if (now == new_bytes) {
      ++o.new_file;
    } else {
      ++o.mixed;
      ADD_FAILURE() << args[0] << " killed at point " << k << ": " << target << " is neither old nor new ("
                    << now.size() << " bytes)";
    }
  }
  std::cout << "[kill points] " << args[0] << ": " << o.tried << " tried, " << o.old_file << " left the old "
            << target << ", " << o.new_file << " the new one, " << o.mixed << " a mix (a run makes " << calls
            << " system calls)\n";
  return o;
}

class KilledMidway : public testing_support::InWorkDir {
 protected:
  void SetUp() override {
    if (!faults_test::tracing_allowed()) GTEST_SKIP() << "the tool cannot be traced here";
    // Definition files in place, so that start-up writes nothing.
    ASSERT_EQ(faults_test::mogura("new").code, 0);
    data = large_data_file();
  }
  std::string data;
};

TEST_F(KilledMidway, CompactionLeavesTheOldOrTheNewDataFile) {
  const Outcomes o = kill_at_many_points({"compact"}, "QA.QAF", [&] { write_file("QA.QAF", data); });
  EXPECT_EQ(o.mixed, 0);
}

TEST_F(KilledMidway, ImportLeavesTheOldOrTheNewDataFile) {
  write_file("big.csv", large_csv());
  const Outcomes o =
      kill_at_many_points({"import", "big.csv", "--yes"}, "QA.QAF", [&] { write_file("QA.QAF", data); });
  EXPECT_EQ(o.mixed, 0);
}

TEST_F(KilledMidway, ExportLeavesTheOldOrTheNewCsvFile) {
  write_file("QA.QAF", data);
  const Outcomes o = kill_at_many_points({"export", "--yes"}, "QA.CSV",
                                         [&] { write_file("QA.CSV", "an older export\r\n"); });
  EXPECT_EQ(o.mixed, 0);
}

}  // namespace

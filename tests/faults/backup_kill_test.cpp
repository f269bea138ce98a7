// The real tool killed at many moments while it makes the backup before a compaction or a
// new file: a backup that is listed is always whole, never a part of the old folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "faults/fault_support.h"
#include "faults/held_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

constexpr int kKillPoints = 16;

// 20,000 cards (6.8 MB), every fifth marked deleted, so that compaction has work to do.
std::string large_data_file() {
  std::vector<store::QuizRecord> cards;
  for (int i = 0; i < 20000; ++i) {
    cards.push_back(faults_test::card(1 + i / 1000, "subject " + std::to_string(i), "body " + std::to_string(i)));
    if (i % 5 == 2) cards.back().kind = store::kDeleted;
  }
  return faults_test::data_file_bytes(cards);
}

class KilledWhileKeeping : public testing_support::InWorkDir,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledWhileKeeping, AListedBackupIsWhole) {
  if (!faults_test::tracing_allowed()) GTEST_SKIP() << "the tool cannot be traced here";
  ASSERT_EQ(faults_test::mogura("new").code, 0);
  const std::string data = large_data_file();
  std::vector<std::string> args;
  std::istringstream words(GetParam());
  for (std::string word; words >> word;) args.push_back(word);
  auto reset = [&] {
    write_file("QA.QAF", data);
    write_file("QA.CTL", "kept class\r\n");
    std::filesystem::remove_all(dir.data_home() + "/mogura");
  };
  reset();
  // The system calls of a whole run, over which the kills are spread.
  int calls = 0;
  faults_test::HeldTool counted(args);
  counted.run_until([&](const faults_test::SystemCall& c) {
    calls += c.returned;
    return false;
  });
  ASSERT_EQ(counted.release_and_wait(), 0);

  int whole = 0, none = 0, unfinished = 0;
  for (int k = 1; k <= kKillPoints; ++k) {
    reset();
    faults_test::HeldTool tool(args);
    int seen = 0;
    tool.run_until([&](const faults_test::SystemCall& c) { return (seen += c.returned) >= calls * k / kKillPoints; });
    kill(tool.pid(), SIGKILL);
    tool.release_and_wait();
    // A backup cut short is left under its temporary name, and is no backup.
    if (std::filesystem::exists(dir.data_home() + "/mogura/backups")) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.data_home() + "/mogura/backups")) {
        if (e.path().filename().string().rfind(".making-", 0) == 0) ++unfinished;
      }
    }
    const faults_test::Run listed = faults_test::mogura("backups --json");
    std::vector<std::string> paths;
    for (std::size_t at = 0; (at = listed.out.find("\"path\":\"", at)) != std::string::npos;) {
      at += 8;
      paths.push_back(listed.out.substr(at, listed.out.find('"', at) - at));
    }
    ASSERT_LE(paths.size(), 1u) << listed.out;
    if (paths.empty()) {
      ++none;
      continue;
    }
    ++whole;
    EXPECT_EQ(read_file(paths[0] + "/QA.QAF"), data) << "killed at point " << k;
    EXPECT_EQ(read_file(paths[0] + "/QA.CTL"), "kept class\r\n") << "killed at point " << k;
  }
  std::cout << "[kill points] " << GetParam() << ": " << none << " without a backup (" << unfinished
            << " of them cut short while making it), " << whole << " with a whole one (a run makes " << calls
            << " system calls)\n";
}

INSTANTIATE_TEST_SUITE_P(Commands, KilledWhileKeeping, ::testing::Values("compact", "new --yes"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

}  // namespace

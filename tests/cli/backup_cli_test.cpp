// Backups through the real mogura: what each whole-file replacement keeps, restoring it
// byte for byte, separate folders, and a backup folder that cannot take the backup.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_tool.h"
#include "support/work_dir.h"

namespace {

using testing_support::InWorkDir;
using testing_support::read_file;
using testing_support::write_file;
using testing_support::ToolRun;

ToolRun mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

constexpr std::array<const char*, 6> kFolderFiles{"QA.QAF",      "QA.CTL",      "QA_fld1.CTL",
                                                  "QA_fld2.CTL", "QA_fld3.CTL", "QA_fld4.CTL"};

// The six files a backup holds, as they are in `folder`.
std::array<std::string, 6> folder_files(const std::string& folder = ".") {
  std::array<std::string, 6> files;
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = read_file(folder + "/" + kFolderFiles[i]);
  return files;
}

// n cards, two a class, in class order.
std::string cards_csv(int n) {
  std::string csv;
  for (int i = 1; i <= n; ++i) {
    csv += "2, " + std::to_string((i + 1) / 2) + ",1,n" + std::to_string(i) + ",t,subject " + std::to_string(i) +
           ",body of card " + std::to_string(i) + "\r\n";
  }
  return csv;
}

// A folder of `n` cards with class names of its own, one card marked for deletion so that
// a compaction changes the file.
void make_folder(const std::string& folder, int n) {
  std::filesystem::create_directories(folder);
  write_file(folder + "/cards.csv", cards_csv(n));
  ASSERT_EQ(mogura("-C " + folder + " import cards.csv").code, 0);
  write_file(folder + "/QA.CTL", "Alpha\r\nBeta\r\nGamma\r\n");
  std::string data = read_file(folder + "/QA.QAF");
  data[2 * 340] = 4;
  write_file(folder + "/QA.QAF", data);
}

class Backups : public InWorkDir {};

struct Replacement {
  const char* name;
  const char* command;  // what replaces QA.QAF
  const char* reason;   // what `backups` says came after the backup
};

class EveryReplacement : public Backups, public ::testing::WithParamInterface<Replacement> {};

TEST_P(EveryReplacement, KeepsTheStateBeforeAndRestoreBringsItBack) {
  make_folder("w", 6);
  write_file("w/other.csv", cards_csv(2));
  const std::array<std::string, 6> before = folder_files("w");
  const ToolRun run = mogura(std::string("-C w ") + GetParam().command);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::array<std::string, 6> after = folder_files("w");
  ASSERT_NE(after, before);

  const ToolRun listed = mogura("-C w backups");
  EXPECT_EQ(listed.code, 0);
  ASSERT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1) << listed.out;
  EXPECT_EQ(listed.out.substr(0, 2), "1\t");
  // The import wrote six cards; one of them marked deleted is not counted.
  EXPECT_NE(listed.out.find("\t5\t" + std::string(GetParam().reason) + "\n"), std::string::npos) << listed.out;

  ASSERT_EQ(mogura("-C w restore 1").code, 0);
  EXPECT_EQ(folder_files("w"), before);
  // The restore kept the state it replaced, which is now backup 1.
  const ToolRun again = mogura("-C w backups");
  EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 2);
  EXPECT_NE(again.out.find("restore\n"), std::string::npos);
  ASSERT_EQ(mogura("-C w restore 1").code, 0);
  EXPECT_EQ(folder_files("w"), after);
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryReplacement,
                         ::testing::Values(Replacement{"compact", "compact", "compact"},
                                           Replacement{"delete", "delete 2 --class 2", "delete"},
                                           Replacement{"class_delete", "class delete 2", "class-delete"},
                                           Replacement{"import", "import other.csv --yes", "import"},
                                           Replacement{"import_utf8", "import --utf8 other.csv --yes", "import"},
                                           Replacement{"new", "new --yes", "new"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

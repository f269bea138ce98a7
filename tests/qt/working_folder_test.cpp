// Where the desktop program works: the folder given, the folder it was started in, or,
// started in the home folder, a data folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/work_dir.h"
#include "ui/qt/working_folder.h"

namespace {

using ui::qt::choose_working_folder;

TEST(WorkingFolder, TheFolderGivenTheFolderStartedInOrADataFolderOfItsOwnUnderTheHomeFolder) {
  testing_support::WorkDir dir;  // the home folder of the cases
  const std::string home = dir.path();
  const std::string elsewhere = dir.file("cards");
  std::filesystem::create_directory(elsewhere);
  const std::optional<std::string> unset;
  struct Case {
    const char* what;
    std::string given, current;
    std::optional<std::string> home, xdg;
    std::string folder;
    bool create;
  } cases[] = {
      {"a folder given", "notes", home, home, unset, "notes", false},
      {"started in another folder", "", elsewhere, home, unset, elsewhere, false},
      {"started in the home folder", "", home, home, unset, home + "/.local/share/mogura-techo", true},
      {"the home folder spelled another way", "", home + "/cards/..", home, unset, home + "/.local/share/mogura-techo", true},
      {"XDG_DATA_HOME set", "", home, home, std::string("/data/x"), "/data/x/mogura-techo", true},
      {"XDG_DATA_HOME not absolute", "", home, home, std::string("rel"), home + "/.local/share/mogura-techo", true},
      {"XDG_DATA_HOME empty", "", home, home, std::string(), home + "/.local/share/mogura-techo", true},
      {"no HOME", "", home, unset, unset, home, false},
  };
  for (const Case& c : cases) {
    const ui::qt::FolderChoice got = choose_working_folder(c.given, c.current, c.home, c.xdg);
    EXPECT_EQ(got.folder, c.folder) << c.what;
    EXPECT_EQ(got.create, c.create) << c.what;
  }
}

TEST(WorkingFolder, TheDataFolderIsMadeOnTheFirstStartAndAMissingFolderGivenIsRefused) {
  testing_support::WorkDir dir;
  const ui::qt::FolderChoice own{dir.file("share/deep/mogura-techo"), true};
  EXPECT_EQ(ui::qt::enter_working_folder(own), "");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(own.folder));
  EXPECT_EQ(ui::qt::enter_working_folder(own), "");  // the next start finds it

  const ui::qt::FolderChoice given{dir.file("missing"), false};
  const std::string problem = ui::qt::enter_working_folder(given);
  // In the standard error box's words, as the program's other messages are.
  EXPECT_EQ(problem, given.folder + ": ﾌｧｲﾙが見つかりません");
  EXPECT_FALSE(std::filesystem::exists(given.folder));
}

}  // namespace

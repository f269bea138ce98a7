// The folder the desktop program works in: the files of a card database (QA.QAF, the
// definition files, QA.CSV) are read and written in the working directory, and this is
// where the program goes before anything is opened.
//
// - `mogura-techo DIR` works in DIR.
// - Started with no folder in any other directory than the home folder (from a shell in
//   a data folder, say), it works where it was started.
// - Started with no folder in the home folder itself, as a launcher starts it, it works
//   in a data folder of its own, $XDG_DATA_HOME/mogura-techo (~/.local/share/mogura-techo
//   when XDG_DATA_HOME is unset or not an absolute path), made on the first start; so
//   no file of the program ever lands in the home folder.
#pragma once

#include <optional>
#include <string>

namespace ui::qt {

struct FolderChoice {
  std::string folder;       // where to work
  bool create = false;      // the program's own data folder, made when missing
};

// The choice for the folder given on the command line (none when empty), the current
// directory, and the values of HOME and XDG_DATA_HOME (none when unset).
FolderChoice choose_working_folder(const std::string& given, const std::string& current,
                                   const std::optional<std::string>& home,
                                   const std::optional<std::string>& xdg_data_home);

// Goes to the folder of the choice (making the program's own folder, with its parents,
// when it is missing). An empty result on success, else what went wrong, for the user.
std::string enter_working_folder(const FolderChoice& choice);

}  // namespace ui::qt

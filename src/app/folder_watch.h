// What the program has seen of its folder: the stamps of the data file and of the
// definition files as they stood when the program last handed control to the person at
// the screen (a box, a dialog, or the end of a command). The program's own writes come
// before that, so they count as seen; a stamp that differs later is another program's
// change, which the window follows by reading the folder again as start-up does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cardindex/file_stamp.h"

namespace app {

class FolderWatch {
 public:
  // The full names of the files to watch, asked anew each time (the data file and the
  // working directory can change).
  using Names = std::function<std::vector<std::string>()>;

  // Off until turned on: a program that does not follow its folder takes no stamps.
  void turn_on(os::FileLayer& fs, Names names);
  bool on() const { return static_cast<bool>(names_); }
  // The files watched, as they are named now (none while off).
  std::vector<std::string> names() const { return on() ? names_() : std::vector<std::string>{}; }

  // The files as they stand now are the program's own doing.
  void seen();
  // A file differs from what was seen: it was changed, replaced, made or removed.
  // Files named otherwise than when they were seen are none of another program's doing.
  bool changed() const;

  // The person at the screen is given control (a box or a dialog opens) and gets it back.
  // What the folder holds when the first opens was seen; a change found when the last
  // closes is kept in `noticed`, to be followed once the command around it has ended.
  void handed_over();
  void taken_back();
  bool noticed = false;

 private:
  os::FileLayer* fs_ = nullptr;
  Names names_;
  std::vector<std::pair<std::string, std::optional<cardindex::FileStamp>>> stamps_;
  int open_boxes_ = 0;
};

}  // namespace app

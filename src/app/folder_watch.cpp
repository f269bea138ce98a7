#include "app/folder_watch.h"

namespace app {

void FolderWatch::turn_on(os::FileLayer& fs, Names names) {
  fs_ = &fs;
  names_ = std::move(names);
  noticed = false;
  seen();
}

void FolderWatch::seen() {
  if (!on()) return;
  stamps_.clear();
  for (std::string& name : names_()) {
    std::optional<cardindex::FileStamp> stamp = cardindex::stamp_of(*fs_, name);
    stamps_.emplace_back(std::move(name), stamp);
  }
}

bool FolderWatch::changed() const {
  if (!on()) return false;
  // Other names are the program's own choice (another data file, another folder): what
  // they hold is seen when the command that chose them ends.
  const std::vector<std::string> names = names_();
  if (names.size() != stamps_.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != stamps_[i].first) return false;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (cardindex::stamp_of(*fs_, names[i]) != stamps_[i].second) return true;
  }
  return false;
}

void FolderWatch::handed_over() {
  if (open_boxes_++ == 0) seen();
}

void FolderWatch::taken_back() {
  if (--open_boxes_ == 0 && changed()) noticed = true;
}

}  // namespace app

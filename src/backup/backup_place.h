// Where the backups of a working folder are kept: outside the folder, under the user's
// data folder, in a folder of their own for each working folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace backup {

// $XDG_DATA_HOME/mogura/backups (where XDG_DATA_HOME is an absolute path), else
// $HOME/.local/share/mogura/backups; nothing when neither is known.
std::optional<std::string> backups_root();

// The name of a working folder's backup folder: the readable tail of its real path and a
// hash of the whole path, so that two working folders never share one.
std::string folder_key(std::string_view real_path);

// The backup folder of the working folder `folder`, under `root`; nothing when the
// folder's real path cannot be found.
std::optional<std::string> backup_folder_of(const std::string& root, const std::string& folder);

// The name of the file in each backup folder that names its working folder.
inline constexpr const char* kFolderNameFile = "folder";

}  // namespace backup

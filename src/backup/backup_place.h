// Where the backups of a working folder are kept: outside the folder, under the user's
// data folder, in a folder of their own for each working folder, which names the working
// folder it belongs to (its path, and the identity of the folder itself, which a move
// or a rename on the same disk keeps).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_layer.h"

namespace backup {

// $XDG_DATA_HOME/mogura/backups (where XDG_DATA_HOME is an absolute path), else
// $HOME/.local/share/mogura/backups; nothing when neither is known.
std::optional<std::string> backups_root();

// The name of a working folder's backup folder: the readable tail of its real path and a
// hash of the whole path, so that two working folders never share one.
std::string folder_key(std::string_view real_path);

// The backup folder of the working folder `folder`, under `root`; nothing when the
// folder's real path cannot be found. Where it has none yet and the folder was moved
// or renamed from a path that no longer names it, the backup folder of the old path is
// taken over (renamed to the new key, naming the new path).
std::optional<std::string> backup_folder_of(os::FileLayer& fs, const std::string& root, const std::string& folder);

// The name of the file in each backup folder that names its working folder.
inline constexpr const char* kFolderNameFile = "folder";

// Makes `backup_folder` name the working folder `folder` (its real path); one that
// names another is not written into (Failure with kNameTaken).
void claim(os::FileLayer& fs, const std::string& backup_folder, const std::string& folder);

// Every backup folder under `root`, with the working folder it names.
struct FolderBackups {
  std::string backup_folder;
  std::string folder;  // the path it names; empty where unreadable
  bool folder_there = false;
};
std::vector<FolderBackups> every_backup_folder(os::FileLayer& fs, const std::string& root);

// The backup folder naming the working folder `folder` as given (a folder that may no
// longer exist, as `every_backup_folder` lists it), or nothing.
std::optional<std::string> backup_folder_named(os::FileLayer& fs, const std::string& root, const std::string& folder);

}  // namespace backup

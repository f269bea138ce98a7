// The user's own folders, where the program keeps what belongs to no working folder
// (backups, the search index), and the making of a folder with its parents.
#pragma once

#include <optional>
#include <string>

namespace os {

// $XDG_DATA_HOME, else ~/.local/share; none where neither gives an absolute path.
std::optional<std::string> user_data_folder();
// $XDG_CACHE_HOME, else ~/.cache; none where neither gives an absolute path.
std::optional<std::string> user_cache_folder();

// Makes `path` and the folders above it that are missing, for this user alone: 0, or the
// errno of the step that failed (ENOTDIR where something else stands under a name).
int make_folders(const std::string& path);

}  // namespace os

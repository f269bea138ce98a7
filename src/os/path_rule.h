// Where the program's files are: the current working directory at the time of each
// operation. A path is neither cut at 80 bytes nor a name at 100 (a cut path would
// name a different file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "os/file_layer.h"

namespace os {

// Position of the file-name tail of `path`: its last '/' (or '\\'), else its last ':',
// else 0. The tail includes that separator.
std::size_t read_filename(std::string_view path);

// The full name of `name` in the working directory.
std::string full_path(FileLayer& fs, std::string_view name);

// The folder part of a full name (without the trailing separator, "/" for the root).
std::string folder_of(std::string_view full_name);

// True for a path that names its file from the root, whatever the working folder.
bool is_absolute(std::string_view path);

// The full name of `name` inside `folder` (a folder as folder_of gives it).
std::string in_folder(std::string_view folder, std::string_view name);

// `path` made full against the working folder, where it is not full already.
std::string absolute(FileLayer& fs, const std::string& path);

}  // namespace os

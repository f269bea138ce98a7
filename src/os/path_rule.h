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

}  // namespace os

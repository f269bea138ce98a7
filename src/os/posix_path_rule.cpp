// The path rules of a system whose folders are separated by '/' from a root '/'.
#include "os/path_rule.h"

namespace os {

std::string full_path(FileLayer& fs, std::string_view name) {
  std::string joined = fs.current_dir();
  joined += '/';
  joined += name;
  // The folder ends where the file-name tail begins. (Searching for the first copy of
  // the tail would stop early in a folder such as /data/QA.CTL.old and name another file.)
  std::string dir = joined.substr(0, read_filename(joined));
  // Only the root ends in '/'; a folder whose name ends in a backslash still needs one.
  if (!dir.empty() && dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

std::string folder_of(std::string_view full_name) {
  const std::size_t slash = full_name.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(full_name.substr(0, slash));
}

bool is_absolute(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string in_folder(std::string_view folder, std::string_view name) {
  std::string joined(folder == "/" ? "" : folder);
  joined += '/';
  joined += name;
  return joined;
}

std::string absolute(FileLayer& fs, const std::string& path) {
  return !path.empty() && !is_absolute(path) ? in_folder(fs.current_dir(), path) : path;
}

}  // namespace os

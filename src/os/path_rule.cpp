#include "os/path_rule.h"

namespace os {

std::size_t read_filename(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) return slash;
  const std::size_t colon = path.rfind(':');
  if (colon != std::string_view::npos) return colon;
  return 0;
}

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

}  // namespace os

/*
 * Finds the user's data and cache folders from the environment, and makes a folder together with
 * its missing parents.
 */
#include "os/user_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "os/path_rule.h"

namespace os {
namespace {

std::optional<std::string> user_folder(const char* variable, const char* under_home) {
  const char* given = std::getenv(variable);
  // A relative value is passed over as if unset, since it would depend on the working folder.
  if (given && is_absolute(given)) return std::string(given);
  const char* home = std::getenv("HOME");
  if (home && is_absolute(home)) return std::string(home) + under_home;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> user_data_folder() { return user_folder("XDG_DATA_HOME", "/.local/share"); }
std::optional<std::string> user_cache_folder() { return user_folder("XDG_CACHE_HOME", "/.cache"); }

int make_folders(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (::mkdir(path.c_str(), 0700) == 0) return 0;
  if (errno == EEXIST) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  }
  if (errno != ENOENT) return errno;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return ENOENT;
  // For /a/b/c with only /a there, the call for /a/b makes that folder, then c is made below.
  if (const int e = make_folders(path.substr(0, slash))) return e;
  // The folder may be there by now, made by another program or, for a path ending in a slash, by
  // the call above.
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace os

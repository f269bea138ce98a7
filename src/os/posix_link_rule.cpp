/*
 * Follows symbolic links by hand to the name where the file really is, so that ReplacingFile puts
 * its temporary beside that file and renames over it, leaving the links in place.
 */
#include "os/link_rule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "os/io_result.h"
#include "os/path_rule.h"

namespace os {

std::string written_path(const std::string& path) {
  std::string at = path;
  // The system itself follows no more than 40 links in one name.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      const int err = errno;
      if (err == ENOENT && hops > 0) throw IoError(kFileNotFound);  // dangling
      // A missing first name is an answer, not an error: a new file can be made under it.
      if (err == ENOENT) return at;
      throw IoError(io_code_from_errno(err));
    }
    if (!S_ISLNK(st.st_mode)) return at;
    // Where the link's length is given as 0, 255 is assumed. The extra byte stays unused unless
    // the link has grown since lstat.
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0) throw IoError(io_code_from_errno(errno));
    if (static_cast<std::size_t>(n) >= target.size()) throw IoError(kBadFileName);  // changed meanwhile
    const std::string to(target.data(), static_cast<std::size_t>(n));
    if (to.empty()) throw IoError(kFileNotFound);
    // A relative target counts from the link's own folder: /a/b pointing to c/d gives /a/c/d.
    at = is_absolute(to) ? to : in_folder(folder_of(at), to);
  }
  throw IoError(io_code_from_errno(ELOOP));
}

}  // namespace os

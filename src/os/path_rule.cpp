/*
 * Finds where a path's file-name tail begins, separator included: 6 in C:\dir\a, 1 in C:a.
 */
#include "os/path_rule.h"

namespace os {

std::size_t read_filename(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) return slash;
  const std::size_t colon = path.rfind(':');
  if (colon != std::string_view::npos) return colon;
  return 0;
}

}  // namespace os

#include "backup/backup_place.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "os/user_folders.h"

namespace backup {

std::optional<std::string> backups_root() {
  const std::optional<std::string> data = os::user_data_folder();
  if (!data) return std::nullopt;
  return *data + "/mogura/backups";
}

std::string folder_key(std::string_view real_path) {
  // FNV-1a over the whole path: the tail alone is shared by many folders.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : real_path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::string_view tail = real_path;
  while (tail.size() > 1 && tail.back() == '/') tail.remove_suffix(1);
  if (const std::size_t slash = tail.find_last_of('/'); slash != std::string_view::npos) {
    tail.remove_prefix(slash + 1);
  }
  std::string readable;
  for (const char c : tail.substr(0, 40)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    readable += plain ? c : '_';
  }
  if (readable.empty() || readable[0] == '.') readable.insert(0, "folder");
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return readable + "-" + hex;
}

std::optional<std::string> backup_folder_of(const std::string& root, const std::string& folder) {
  char real[PATH_MAX];
  if (!::realpath(folder.c_str(), real)) return std::nullopt;
  return root + "/" + folder_key(real);
}

}  // namespace backup

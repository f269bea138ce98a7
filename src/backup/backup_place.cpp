/*
 * Finds the backup folder that belongs to a working folder. Its name is computed from the real
 * path, and a small file inside records that path with the folder's device and inode numbers.
 * Lookups try the computed name first and then scan the recorded ones, which is how a moved or
 * deleted folder is still matched to its backups. The record is written by claim before a backup
 * is made, and rewritten when backup_folder_of takes over an old folder.
 */
#include "backup/backup_place.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "backup/backup_files.h"
#include "os/user_folders.h"

namespace backup {
namespace {

constexpr std::string_view kDataFileName = "QA.QAF";

struct Named {
  std::string path;
  std::optional<os::FileId> id;
};

// The first line is the path, read whole so that spaces in it survive; the second is optional and
// holds device and inode. A missing or empty file gives nothing, while a failed read throws
// Failure.
std::optional<Named> read_name(os::FileLayer& fs, const std::string& backup_folder) {
  const std::string file = backup_folder + "/" + kFolderNameFile;
  if (!exists(fs, file)) return std::nullopt;
  std::istringstream in(read_small_file(fs, file));
  Named n;
  if (!std::getline(in, n.path)) return std::nullopt;
  os::FileId id;
  if (in >> id.dev >> id.ino) n.id = id;
  return n;
}

std::string name_text(os::FileLayer& fs, const std::string& folder) {
  std::string text = folder + "\n";
  os::FileId id;
  if (fs.identity(folder, id) == 0) text += std::to_string(id.dev) + " " + std::to_string(id.ino) + "\n";
  return text;
}

std::optional<std::string> real_path(os::FileLayer& fs, const std::string& folder) {
  std::string real;
  if (fs.real_path(folder, real) != 0) return std::nullopt;
  return real;
}

// Whether the folder `n` names is gone from its path, or another folder now stands there.
bool moved_away(os::FileLayer& fs, const Named& n) {
  os::FileId now;
  if (fs.identity(n.path, now) != 0) return true;
  // Without a recorded identity the path alone decides: whatever stands there counts as the same
  // folder.
  return n.id && now != *n.id;
}

}  // namespace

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
  // The key of "/home/a/My Cards" is "My_Cards-" and 16 hexadecimal digits. For "/" the tail is
  // empty, and the key begins with "folder".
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

void claim(os::FileLayer& fs, const std::string& backup_folder, const std::string& folder) {
  const std::optional<Named> named = read_name(fs, backup_folder);
  // Paths are compared as text, so a moved folder must go through backup_folder_of first, which
  // rewrites the record.
  if (named && named->path != folder) throw Failure(os::kNameTaken, backup_folder);
  // Written anew where it lacks the folder's identity (made by an earlier version).
  if (named && named->id) return;
  replace_small_file(fs, backup_folder + "/" + kFolderNameFile, name_text(fs, folder));
}

std::optional<std::string> backup_folder_of(os::FileLayer& fs, const std::string& root, const std::string& folder) {
  const std::optional<std::string> real = real_path(fs, folder);
  if (!real) return std::nullopt;
  const std::string mine = root + "/" + folder_key(*real);
  if (exists(fs, mine)) return mine;
  os::FileId id;
  // A folder without a data file, or whose identity cannot be read, takes over nothing. The path
  // answered need not exist yet.
  if (fs.identity(*real, id) != 0 || !exists(fs, *real + "/" + std::string(kDataFileName))) return mine;
  // A folder moved on the same disk keeps its identity: its old backups are taken over.
  for (const FolderBackups& other : every_backup_folder(fs, root)) {
    std::optional<Named> n;
    try {
      n = read_name(fs, other.backup_folder);
    } catch (const Failure&) {
    }
    // An identity match is not enough: a folder still standing at its recorded path keeps its
    // backups.
    if (!n || !n->id || *n->id != id || !moved_away(fs, *n)) continue;
    if (fs.rename(other.backup_folder, mine) != 0) return other.backup_folder;
    try {
      // After the rename the record still names the old path, and claim would refuse it with
      // kNameTaken.
      replace_small_file(fs, mine + "/" + kFolderNameFile, name_text(fs, *real));
      sync_folder(fs, root);
    } catch (const Failure&) {
    }
    return mine;
  }
  return mine;
}

std::vector<FolderBackups> every_backup_folder(os::FileLayer& fs, const std::string& root) {
  std::vector<FolderBackups> all;
  std::vector<std::string> names;
  if (fs.list_folder(root, names) != 0) return all;
  for (const std::string& name : names) {
    FolderBackups f;
    f.backup_folder = root + "/" + name;
    const std::optional<os::FileInfo> info = look(fs, f.backup_folder);
    if (!info || info->kind != os::FileKind::Folder) continue;
    // A record that cannot be read still leaves the folder listed, with an empty path and
    // folder_there false.
    try {
      if (const std::optional<Named> n = read_name(fs, f.backup_folder)) {
        f.folder = n->path;
        f.folder_there = !moved_away(fs, *n);
      }
    } catch (const Failure&) {
    }
    all.push_back(f);
  }
  return all;
}

std::optional<std::string> backup_folder_named(os::FileLayer& fs, const std::string& root, const std::string& folder) {
  // The folder may be there still, under its own key; or gone, named only in its backups.
  if (const std::optional<std::string> real = real_path(fs, folder)) {
    const std::string mine = root + "/" + folder_key(*real);
    if (exists(fs, mine)) return mine;
  }
  std::string given = folder;
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  // Compared as text, with "/a/b//" cut to "/a/b"; nothing is renamed here, unlike in
  // backup_folder_of.
  for (const FolderBackups& f : every_backup_folder(fs, root)) {
    if (f.folder == given) return f.backup_folder;
  }
  return std::nullopt;
}

}  // namespace backup

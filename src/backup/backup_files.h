// The file work of backups, on the system's calls directly: folders, links, clones and
// copies, each made durable. Failures throw Failure.
#pragma once

#include <string>
#include <vector>

namespace backup {

struct Failure {
  int err;           // errno
  std::string path;  // what it happened to
};

// Makes `path` and the folders above it that are missing (mode 0700: backups hold cards).
void make_folders(const std::string& path);
// A new file `to` with the bytes of `from`: a clone where the file system shares blocks,
// a copy otherwise; synced.
void copy_file(const std::string& from, const std::string& to);
// A new name `to` for the file `from` names (through a symbolic link), synced; a copy
// where the two cannot share the file (another file system).
void link_or_copy(const std::string& from, const std::string& to);
// A new small file, synced.
void write_new_file(const std::string& path, const std::string& bytes);
std::string read_small_file(const std::string& path);
// Makes what was written in the folder `path` durable.
void sync_folder(const std::string& path);
// The names in a folder, without "." and "..".
std::vector<std::string> folder_names(const std::string& path);
// Removes `path` and what it holds, as far as it can; never throws.
void remove_tree(const std::string& path) noexcept;
bool exists(const std::string& path);

}  // namespace backup

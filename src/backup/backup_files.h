// The file work of backups, through the file layer: folders, links, clones and copies,
// each made durable, and the checksum that tells a backup's files are as they were made.
// Failures throw Failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_layer.h"
#include "os/io_result.h"

namespace backup {

// A file call of a backup that failed: its result code, and the name it happened to.
class Failure : public os::IoError {
 public:
  Failure(int code, std::string path) : os::IoError(code), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What a kept file is: its size and a checksum of its bytes.
struct FileSum {
  std::int64_t bytes = 0;
  std::uint64_t sum = 0;
  friend bool operator==(const FileSum&, const FileSum&) = default;
};
// The checksum of bytes given piece by piece: quick over a data file of hundreds of
// megabytes, and any change of a byte or of the length shows.
class Checksum {
 public:
  void add(std::string_view bytes);
  std::uint64_t value() const;

 private:
  void block(const char* at);
  std::uint64_t lanes_[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                             0x27d4eb2f165667c5ull};
  std::uint64_t length_ = 0;
  std::string pending_;  // less than a block
};
// The checksum of `bytes` alone.
std::uint64_t checksum(std::string_view bytes);
// The checksum as written in a backup's description: 16 hexadecimal digits.
std::string sum_text(std::uint64_t sum);

// Makes `path` and the folders above it that are missing (for this user alone: backups
// hold cards).
void make_folders(os::FileLayer& fs, const std::string& path);
// A new file `to` with the bytes of `from`: a clone where the file system shares blocks,
// a copy otherwise; synced. Answers what it wrote.
FileSum copy_file(os::FileLayer& fs, const std::string& from, const std::string& to);
// A new name `to` for the file `from` names (through a symbolic link), synced; a copy
// where the two cannot share the file (another file system). Answers what `to` holds.
FileSum link_or_copy(os::FileLayer& fs, const std::string& from, const std::string& to);
// The size and checksum of the file `path`, read whole.
FileSum sum_of_file(os::FileLayer& fs, const std::string& path);
// A new small file, synced.
void write_new_file(os::FileLayer& fs, const std::string& path, std::string_view bytes);
// A small file replaced whole: written beside it and renamed over it.
void replace_small_file(os::FileLayer& fs, const std::string& path, std::string_view bytes);
std::string read_small_file(os::FileLayer& fs, const std::string& path);
// Makes what was written in the folder `path` durable.
void sync_folder(os::FileLayer& fs, const std::string& path);
// The names in a folder, without "." and "..".
std::vector<std::string> folder_names(os::FileLayer& fs, const std::string& path);
// Removes `path` and what it holds, as far as it can; never throws.
void remove_tree(os::FileLayer& fs, const std::string& path) noexcept;
// What `path` names (a link not followed), or nothing.
std::optional<os::FileInfo> look(os::FileLayer& fs, const std::string& path);
bool exists(os::FileLayer& fs, const std::string& path);

}  // namespace backup

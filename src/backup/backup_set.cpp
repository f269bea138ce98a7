#include "backup/backup_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "backup/backup_files.h"
#include "backup/backup_place.h"

namespace backup {
namespace {

constexpr const char* kDescriptionFile = "info";
constexpr const char* kMakingPrefix = ".making-";

std::string description(const Backup& b) {
  return "time " + std::to_string(b.time) + "\ncards " + std::to_string(b.cards) + "\nreason " + b.reason + "\n";
}

bool read_description(const std::string& text, Backup& b) {
  std::istringstream in(text);
  std::string key;
  bool timed = false;
  while (in >> key) {
    if (key == "time") {
      timed = static_cast<bool>(in >> b.time);
    } else if (key == "cards") {
      in >> b.cards;
    } else if (key == "reason") {
      in >> b.reason;
    } else {
      std::string ignored;
      std::getline(in, ignored);
    }
    if (!in) return false;
  }
  return timed;
}

// The folder name of a backup made at `when`: its UTC time to the microsecond, so that
// names sort as the backups were made.
std::string stamp_name(Clock::time_point when) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(micros / 1000000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char name[64];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d.%06lld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(micros % 1000000));
  return name;
}

// The backup folder names the working folder it belongs to; one that names another is
// not written into.
void claim(const std::string& backup_folder, const std::string& folder) {
  const std::string name_file = backup_folder + "/" + kFolderNameFile;
  if (exists(name_file)) {
    if (read_small_file(name_file) != folder + "\n") throw Failure{EEXIST, backup_folder};
    return;
  }
  const std::string temp = name_file + ".new";
  remove_tree(temp);
  write_new_file(temp, folder + "\n");
  if (::rename(temp.c_str(), name_file.c_str()) != 0) {
    const int err = errno;
    remove_tree(temp);
    throw Failure{err, name_file};
  }
}

}  // namespace

std::vector<Backup> list_backups(const std::string& backup_folder) {
  std::vector<Backup> found;
  if (!exists(backup_folder)) return found;
  for (const std::string& name : folder_names(backup_folder)) {
    if (name.empty() || name[0] == '.' || name == kFolderNameFile) continue;
    Backup b;
    b.path = backup_folder + "/" + name;
    try {
      if (read_description(read_small_file(b.path + "/" + kDescriptionFile), b)) found.push_back(b);
    } catch (const Failure&) {
    }
  }
  std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
    return a.time != b.time ? a.time > b.time : a.path > b.path;
  });
  return found;
}

Backup make_backup(const std::string& backup_folder, const std::string& folder, const std::string& data_path,
                   bool link_data, Clock::time_point when, std::int32_t cards, const std::string& reason) {
  make_folders(backup_folder);
  claim(backup_folder, folder);
  Backup b;
  b.time = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  b.cards = cards;
  b.reason = reason;
  const std::string name = stamp_name(when);
  const std::string making = backup_folder + "/" + kMakingPrefix + name + "-" + std::to_string(::getpid());
  remove_tree(making);
  try {
    make_folders(making);
    for (const char* file : kKeptFiles) {
      const std::string to = making + "/" + file;
      if (file == kKeptFiles[0]) {
        link_data ? link_or_copy(data_path, to) : copy_file(data_path, to);
      } else if (const std::string from = folder + "/" + file; exists(from)) {
        copy_file(from, to);
      }
    }
    write_new_file(making + "/" + kDescriptionFile, description(b));
    sync_folder(making);
    // A second backup within the same microsecond takes the next free name.
    for (int n = 1;; ++n) {
      b.path = backup_folder + "/" + name + (n > 1 ? "-" + std::to_string(n) : "");
      if (::rename(making.c_str(), b.path.c_str()) == 0) break;
      if ((errno != EEXIST && errno != ENOTEMPTY) || n > 100) throw Failure{errno, b.path};
    }
    sync_folder(backup_folder);
  } catch (...) {
    remove_tree(making);
    throw;
  }
  return b;
}

void remove_unfinished(const std::string& backup_folder, std::int64_t before) {
  for (const std::string& name : folder_names(backup_folder)) {
    if (name.rfind(kMakingPrefix, 0) != 0) continue;
    const std::string path = backup_folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && st.st_mtime < before) remove_tree(path);
  }
}

}  // namespace backup

// The backups of one working folder: each a folder named by the time it was made, with
// QA.QAF, the five definition files and a short description (time, cards, reason).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "defs/definition_files.h"

namespace backup {

// What a backup holds, QA.QAF first.
inline constexpr std::array<const char*, 6> kKeptFiles{"QA.QAF",          defs::kClassFile, defs::kFieldFile,
                                                       defs::kTitleFile, defs::kAttrFile,  defs::kPresetFile};

using Clock = std::chrono::system_clock;

struct Backup {
  std::string path;         // its folder
  std::int64_t time = 0;    // when it was made, in seconds since the epoch
  std::int32_t cards = -1;  // cards the chain walk counted in its QA.QAF; -1 unknown
  std::string reason;       // what came next: compact, delete, import, new, restore, session, ...
};

// The backups in `backup_folder`, newest first (the order they are numbered in, from 1);
// none where the folder does not exist. A folder still being made, or without a readable
// description, is no backup.
std::vector<Backup> list_backups(const std::string& backup_folder);

// Makes a backup of the working folder `folder` in `backup_folder` (made when missing):
// QA.QAF from `data_path`, linked when `link_data` (the file is about to lose its name),
// copied otherwise; the definition files copied. Built under a temporary name and renamed
// when whole and synced, so that a backup is whole or absent. Throws Failure.
Backup make_backup(const std::string& backup_folder, const std::string& folder, const std::string& data_path,
                   bool link_data, Clock::time_point when, std::int32_t cards, const std::string& reason);

// Removes what backups that were never finished (the program ended while making them)
// left in `backup_folder` before `before` (seconds since the epoch).
void remove_unfinished(const std::string& backup_folder, std::int64_t before);

}  // namespace backup

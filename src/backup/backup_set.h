// The backups of one working folder, each a folder of its own numbered by a sequence
// that only grows, with a description `info` (sequence, time, cards, what came next, and
// the size and checksum of every file it holds). A full backup holds QA.QAF and the
// definition files as they were; a backup of changes holds only what an in-place change
// overwrote: the data file's old size, the old bytes of the records it rewrote, and the
// definition files it replaced as they were (or that they were not there).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_files.h"
#include "defs/definition_files.h"
#include "os/keep_hook.h"

namespace backup {

// What a full backup holds, QA.QAF first.
inline constexpr std::array<const char*, 6> kKeptFiles{"QA.QAF",          defs::kClassFile, defs::kFieldFile,
                                                       defs::kTitleFile, defs::kAttrFile,  defs::kPresetFile};
inline constexpr std::string_view kDataFile = "QA.QAF";
// The old records of a backup of changes: for each, its offset and length (eight bytes
// each, least significant first), then its bytes.
inline constexpr std::string_view kBeforeFile = "QA.QAF.before";

using Clock = std::chrono::system_clock;

enum class Kind {
  Full,     // the folder's files as they were
  Changes,  // what one change in place overwrote, undone over the state that came after
};

struct KeptFile {
  std::string name;
  FileSum sum;
};

struct Backup {
  std::string path;            // its folder
  std::int64_t sequence = 0;   // its place among the folder's backups; 0 made before they were numbered
  std::int64_t time = 0;       // when it was made, in seconds since the epoch (shown, never trusted)
  std::int32_t cards = -1;     // cards the chain walk counted before the change; -1 unknown
  std::string reason;          // what came next: compact, delete, add, import, new, restore, session, ...
  Kind kind = Kind::Full;
  std::vector<KeptFile> files;       // as made; empty in a backup made before files were summed
  std::vector<std::string> absent;   // Changes: definition files the change made anew
  std::int64_t old_size = 0;         // Changes: the data file's size before the change
  std::int64_t space = 0;            // bytes its files take on the disk
};

// The backups in `backup_folder`, newest first by sequence (the order they are numbered
// in, from 1); none where the folder does not exist. A folder still being made, or
// without a readable description, is no backup.
std::vector<Backup> list_backups(os::FileLayer& fs, const std::string& backup_folder);

// The last sequence number given in `backup_folder` (0 before the first).
std::int64_t last_sequence(os::FileLayer& fs, const std::string& backup_folder);

// Puts the last number given in `backup_folder` back to `last`, where the one after it was
// taken for a backup that is not there (it failed, or was taken away again) and the change
// it was for never happened. Never throws.
void give_back_sequence(os::FileLayer& fs, const std::string& backup_folder, std::int64_t last) noexcept;

// Makes a full backup of the working folder `folder` in `backup_folder` (made when
// missing): QA.QAF from `data_path`, linked when `link_data` (the file is about to lose
// its name), cloned or copied otherwise; the definition files cloned or copied. Built
// under a temporary name and renamed when whole and synced, so that a backup is whole
// or absent; its sequence number is taken first, so that one that fails leaves a gap.
// Throws Failure.
Backup make_backup(os::FileLayer& fs, const std::string& backup_folder, const std::string& folder,
                   const std::string& data_path, bool link_data, Clock::time_point when, std::int32_t cards,
                   const std::string& reason);

// Makes a backup of changes from `images`, as make_backup does.
Backup make_changes_backup(os::FileLayer& fs, const std::string& backup_folder, const std::string& folder,
                           const os::BeforeImages& images, Clock::time_point when, std::int32_t cards,
                           const std::string& reason);

// Reads the old records of a backup of changes.
std::vector<std::pair<std::int64_t, std::string>> read_before_records(const std::string& bytes);

// The beginning of the name of the scratch copy a restore undoes changes in, beside the
// backups.
inline constexpr std::string_view kRestoringPrefix = ".restoring-";

// Removes what backups that were never finished (the program ended while making them),
// and restores that never ended, left in `backup_folder` before `before` (nanoseconds
// since the epoch).
void remove_unfinished(os::FileLayer& fs, const std::string& backup_folder, std::int64_t before_ns);

}  // namespace backup

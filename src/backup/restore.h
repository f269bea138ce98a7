// Restoring a backup: the folder's files put back as they were when it was made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_set.h"
#include "os/file_layer.h"
#include "os/keep_hook.h"
#include "store/transaction.h"

namespace backup {

// A backup restore will not put back, told why in the program's words (Shift-JIS); the
// folder is as it was.
struct Refused {
  std::string text;
};

// Puts backup `newest_first[index]` of the folder's backups back in the working folder of
// `data_path` (`last_sequence` is the last number given in its backup folder).
// A full backup's files go back as they are; a backup of changes is undone over the next
// full backup, or over the folder as it is where none is newer, through each backup of
// changes in between, newest first. Before anything is changed, every backup it reads
// is checked: each file regular (no link, no special file) and of the size and checksum
// its description gives, every number between it and its base there (Refused).
// Each file is written beside the file it replaces and renamed over it, QA.QAF first;
// `keep` is told before QA.QAF is replaced, so that the state before the restore is kept,
// and where it cannot be kept nothing is replaced (os::StateNotKept). Every target is
// held from the start, so a file another program holds is refused (os::IoError) before
// anything is changed; `own` is the data file this program holds open. A definition file
// a full backup lacks is left as it is; one a change made anew is removed. Inside a change
// (`journal`), the definition files are in its journal as they are to become before QA.QAF
// is renamed, so that a kill between the renames is finished by the next opener.
void restore_backup(os::FileLayer& fs, const std::vector<Backup>& newest_first, std::size_t index,
                    std::int64_t last_sequence, const std::string& data_path, os::KeepHook* keep,
                    std::optional<os::FileId> own = std::nullopt, store::Journal* journal = nullptr);

}  // namespace backup

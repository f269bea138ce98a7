// Restoring a backup: its files put back as the working folder's files.
#pragma once

#include <optional>
#include <string>

#include "backup/backup_set.h"
#include "os/file_layer.h"
#include "os/keep_hook.h"
#include "store/transaction.h"

namespace backup {

// Puts the files of backup `b` back in the working folder of `data_path`, each written
// beside the file it replaces and renamed over it, QA.QAF first; `keep` is told before
// QA.QAF is replaced, so that the state before the restore is kept, and where it cannot be
// kept nothing is replaced (store::StateNotKept). Every target is held
// from the start, so a file another program holds is refused (store::IoError) before
// anything is changed; `own` is the data file this program holds open. A definition file
// the backup lacks is left as it is; a backup without QA.QAF is refused with the code of
// a missing file. Inside a change (`journal`), the definition files are in its journal as
// they are to become before QA.QAF is renamed, so that a kill between the renames is
// finished by the next opener.
void restore_backup(os::FileLayer& fs, const Backup& b, const std::string& data_path, os::KeepHook* keep,
                    std::optional<os::FileId> own = std::nullopt, store::Journal* journal = nullptr);

}  // namespace backup

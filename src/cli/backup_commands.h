// The backup commands of mogura: the working folder's backups listed, and one restored.
#pragma once

#include "app/program.h"

namespace cli {

// `backups`: one line a backup, newest first: its number, time, card count and what came
// after it, separated by tabs; with `json`, an array of objects. False when there is none
// (reported on standard error).
bool list_backups_command(app::Program& program, bool json);

// `restore N`: backup N of the listing back as the working folder's files, the state
// before it kept as a backup first. False when there is no backup N (reported).
bool restore_command(app::Program& program, int number);

}  // namespace cli

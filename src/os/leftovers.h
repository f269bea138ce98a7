// Temporary files that no running program owns: what a kill left of a rewrite. Each
// temporary is locked by its maker from its making to its rename (replacing_file.h), so
// one that can be locked here has no maker left, and goes.
#pragma once

#include <string>
#include <string_view>

#include "os/file_layer.h"

namespace os {

// True for NAME.XXXXXX.tmp (six letters or digits), the names ReplacingFile gives its
// temporaries, where NAME ends in `name_end` (any NAME when empty).
bool temporary_name(std::string_view name, std::string_view name_end = {});

// Removes the temporaries of `folder` whose NAME ends in `name_end` and that no open file
// holds locked. Only a program that holds the folder exclusively calls it. Failures are
// left for the next one: nothing here is needed for the change at hand. Answers how
// many went.
int remove_leftover_temporaries(FileLayer& fs, const std::string& folder, std::string_view name_end = {});

}  // namespace os

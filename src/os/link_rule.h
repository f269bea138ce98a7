// Links the user made are written through: a QA.QAF, QA.CSV or definition file that
// is a symbolic link is replaced where the link points, beside that file and under
// its name, so that the link stays a link. A link that points at nothing is refused
// (kFileNotFound), never made to create its target somewhere.
#pragma once

#include <string>

namespace os {

// The file a rewrite of `path` replaces: `path` itself when it is no link (or does not
// exist), else the file at the end of its links. Throws IoError for a dangling link
// or one that loops.
std::string written_path(const std::string& path);

}  // namespace os

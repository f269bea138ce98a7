// mogura --make-index PATH: the index maker, a program of its own that the desktop
// program and the tool start behind their work (SearchIndex::build_behind). Not a
// command of the usage text.
#pragma once

#include <string>
#include <vector>

namespace cli {

inline constexpr const char* kMakeIndex = "--make-index";

// Makes the index of the data file at PATH, when one is due; `--halt-at N` ends the
// maker with SIGKILL at its step N (SearchIndex::at_each_step), for the tests of a maker
// killed mid-way. Answers the exit code: 0 when the index was written, 1 when none was
// (one holds already, the file changed meanwhile or cannot be indexed), 64 bad usage.
int run_index_maker(const std::vector<std::string>& args);

}  // namespace cli

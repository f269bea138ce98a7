// Programs started behind the work: the index maker runs as a program of its own, so
// that it inherits none of the starter's threads, signal handlers, descriptors or locks,
// and nobody waits for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace os {

// Starts `program` with `args` (its own name not among them) in a session of its own:
// every signal at its default action and none blocked, standard input and output on
// /dev/null, no other descriptor open. The process id, or -1 when it could not start.
int start_behind(const std::string& program, const std::vector<std::string>& args);
// True once the program of `pid` has ended (it is then reaped); false while it runs.
bool ended(int pid);

// The folder of this program's own executable; nothing where the system cannot tell.
std::optional<std::string> own_program_folder();
// The executable `name` beside this program's own, when there is one that may be run.
std::optional<std::string> program_beside(const std::string& name);

}  // namespace os

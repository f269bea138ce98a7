// What `mogura --help`, `mogura COMMAND --help` and `mogura --version` print.
#pragma once

#include <string>

namespace cli {

// The program's help: how it is called, and each command with what it does.
std::string program_help();
// The help of one command (as "list" or "class add"; "class" for the three class
// commands): its usage line, what it does, and the options of `takes` (options.h).
std::string command_help(const std::string& name, unsigned takes);
// True when `name` (as "list", "class add" or "class") has a help of its own.
bool has_help(const std::string& name);
// "mogura 1.03": the name and the version the build was made as.
std::string version_text();

}  // namespace cli

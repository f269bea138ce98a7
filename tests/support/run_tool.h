// Runs a program of the project as a user would, in the test's working folder.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

struct ToolRun {
  int code;         // exit code, -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error (caught in stderr.txt of the working folder)
};

ToolRun run_tool(const std::string& exe, const std::string& args);

// From a test run by the superuser, who may write anywhere: the unprivileged user nobody,
// and `run`, the command that runs a program as that user (ending in `env`, so that
// variables can follow). None where the test cannot switch users.
struct OtherUser {
  std::string run;
  unsigned uid;
  unsigned gid;
};
std::optional<OtherUser> unprivileged_user();

}  // namespace testing_support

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
// `run`, the command that runs a program as that user (ending in `env`, so that variables
// can follow), and `exe`, a copy of the program `exe` that user can run. The build may lie
// in a folder only its owner may enter (a checkout in a private folder), so the copy lies
// in a folder of its own under the temporary folder, of mode 0755, removed when the test
// program ends. None where the test cannot switch users, or that user cannot reach the
// temporary folder where the tests' working folders lie.
struct OtherUser {
  std::string run;
  unsigned uid;
  unsigned gid;
  std::string exe;
};
std::optional<OtherUser> unprivileged_user(const std::string& exe);

}  // namespace testing_support

// Runs a program of the project as a user would, in the test's working folder.
#pragma once

#include <string>

namespace testing_support {

struct ToolRun {
  int code;         // exit code, -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error (caught in stderr.txt of the working folder)
};

ToolRun run_tool(const std::string& exe, const std::string& args);

}  // namespace testing_support

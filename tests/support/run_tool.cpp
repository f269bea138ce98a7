#include "support/run_tool.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "support/work_dir.h"

namespace testing_support {

ToolRun run_tool(const std::string& exe, const std::string& args) {
  const std::string cmd = exe + " " + args + " 2>stderr.txt";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, read_file("stderr.txt")};
}

}  // namespace testing_support

#include "support/run_tool.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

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

std::optional<OtherUser> unprivileged_user() {
  if (geteuid() != 0) return std::nullopt;
  const passwd* user = getpwnam("nobody");
  const group* grp = getgrnam("nogroup");
  if (!user || !grp) return std::nullopt;
  OtherUser other{"setpriv --reuid=" + std::to_string(user->pw_uid) + " --regid=" + std::to_string(grp->gr_gid) +
                      " --clear-groups env",
                  user->pw_uid, grp->gr_gid};
  if (std::system((other.run + " true >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
  return other;
}

}  // namespace testing_support

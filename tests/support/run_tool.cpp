/*
 * Runs a program through the shell and collects its exit code and both outputs, and prepares a way
 * to run it as an unprivileged user. For the latter it copies the program to a folder that user
 * can enter, then probes that the copy can be run from there.
 */
#include "support/run_tool.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/work_dir.h"

namespace testing_support {

ToolRun run_tool(const std::string& exe, const std::string& args) {
  // The pipe carries standard output only, so the error output goes by way of a file in the
  // current folder, which each run overwrites.
  const std::string cmd = exe + " " + args + " 2>stderr.txt";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // Waits for the command to end, so stderr.txt is complete when it is read below.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, read_file("stderr.txt")};
}

namespace {

// Copies of programs in folders anyone may enter, by the program they copy; the folders
// are removed when the test program ends.
class ReachableCopies {
 public:
  ~ReachableCopies() {
    std::error_code ec;
    for (const auto& [exe, copy] : copies_) std::filesystem::remove_all(std::filesystem::path(copy).parent_path(), ec);
  }
  std::optional<std::string> of(const std::string& exe) {
    if (const auto found = copies_.find(exe); found != copies_.end()) return found->second;
    std::string folder = (std::filesystem::temp_directory_path() / "mogura-exe-XXXXXX").string();
    // Replaces the X's in place and makes the folder for its owner alone, hence the chmod to 0755
    // further down.
    if (!mkdtemp(folder.data())) return std::nullopt;
    const std::string copy = folder + "/" + std::filesystem::path(exe).filename().string();
    copies_[exe] = copy;  // removed at the end however the copy goes
    std::error_code ec;
    std::filesystem::copy_file(exe, copy, ec);
    if (ec || chmod(folder.c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0) return std::nullopt;
    return copy;
  }

 private:
  std::map<std::string, std::string> copies_;
};

}  // namespace

std::optional<OtherUser> unprivileged_user(const std::string& exe) {
  // Switching to another user needs root.
  if (geteuid() != 0) return std::nullopt;
  const passwd* user = getpwnam("nobody");
  const group* grp = getgrnam("nogroup");
  if (!user || !grp) return std::nullopt;
  // Static, so later calls reuse a copy and the folders last until the program ends.
  static ReachableCopies copies;
  const std::optional<std::string> copy = copies.of(exe);
  if (!copy) return std::nullopt;
  // A prefix for a command line; ending in env, it also accepts variable settings before the
  // program.
  OtherUser other{"setpriv --reuid=" + std::to_string(user->pw_uid) + " --regid=" + std::to_string(grp->gr_gid) +
                      " --clear-groups env",
                  user->pw_uid, grp->gr_gid, *copy};
  // Run as the other user: $0 is the copy, which must be executable, and $1 the temporary folder,
  // which must be enterable. A missing setpriv fails here too.
  const std::string reach = other.run + " sh -c 'test -x \"$0\" && cd \"$1\"' " + *copy + " " +
                            std::filesystem::temp_directory_path().string() + " >/dev/null 2>&1";
  if (std::system(reach.c_str()) != 0) return std::nullopt;
  return other;
}

}  // namespace testing_support

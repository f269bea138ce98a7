/*
 * Starts a program detached from this one, tells whether it has ended, and finds executables in
 * this program's own folder. The child gets its descriptors, signals and session from the spawn's
 * file actions and attributes, so no code of this program runs between fork and exec.
 */
#include "os/program_behind.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

int start_behind(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of all, which must stay unchanged until the spawn is done.
  // The program's path comes first, as argv[0].
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&files) != 0) return -1;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return -1;
  }
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  // The actions run in the order they were added: 1 must be open before it is copied to 2.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  // Every file is opened close-on-exec already; this closes any a library left without.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  sigset_t all_signals, none;
  sigfillset(&all_signals);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all_signals);
  posix_spawnattr_setsigmask(&attr, &none);
  // The default actions and the empty mask set above take effect only through these flags.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // The program is taken as a path; PATH is not searched.
  const int rc = posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? static_cast<int>(pid) : -1;
}

// waitpid answers 0 while the child runs. An error counts as ended, so asking again about a child
// already reaped still gives true.
bool ended(int pid) {
  int status = 0;
  const pid_t r = ::waitpid(pid, &status, WNOHANG);
  return r == pid || r < 0;
}

std::optional<std::string> own_program_folder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::nullopt;
  // readlink writes no terminating null, so the length comes from its answer.
  const std::string self(buf, static_cast<std::size_t>(n));
  const std::size_t slash = self.find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  // The root keeps its slash: /prog gives / and /usr/bin/prog gives /usr/bin. program_beside
  // therefore adds a slash only where none is there.
  return self.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> program_beside(const std::string& name) {
  const std::optional<std::string> folder = own_program_folder();
  if (!folder) return std::nullopt;
  std::string path = *folder + (folder->back() == '/' ? "" : "/") + name;
  if (::access(path.c_str(), X_OK) != 0) return std::nullopt;
  return path;
}

}  // namespace os

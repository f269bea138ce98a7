// A program started behind the work inherits nothing of its starter but its environment:
// no descriptor but the three standard ones on /dev/null, no ignored or blocked signal,
// and a session of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "os/program_behind.h"
#include "support/work_dir.h"

namespace {

class ProgramBehind : public testing_support::InWorkDir {};

TEST_F(ProgramBehind, InheritsNoDescriptorHandlerMaskOrSession) {
  // What a desktop program may hold: a descriptor open without close-on-exec, a signal
  // ignored, one blocked, a handler of its own.
  const int leaked = ::open(".", O_RDONLY);
  ASSERT_GE(leaked, 3);
  struct sigaction ignore {}, handled {}, old_term {}, old_hup {};
  ignore.sa_handler = SIG_IGN;
  handled.sa_handler = [](int) {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &old_hup), 0);
  ASSERT_EQ(sigaction(SIGTERM, &handled, &old_term), 0);
  sigset_t usr1, before;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &before), 0);

  // posix_spawn returns once the program is in place: what it holds can be read then.
  const int pid = os::start_behind("/bin/sleep", {"30"});
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  ::close(leaked);
  ASSERT_GT(pid, 0);
  const std::string proc = "/proc/" + std::to_string(pid);
  // sleep opens its locale files as it starts: what it inherited is what it holds once it
  // sleeps (nanosleep or clock_nanosleep as its system call now).
  const auto asleep = [&] {
    const std::string call = testing_support::read_file(proc + "/syscall");
    return call.starts_with("35 ") || call.starts_with("230 ");
  };
  for (int i = 0; i < 100000 && !asleep(); ++i) std::this_thread::yield();
  ASSERT_TRUE(asleep()) << testing_support::read_file(proc + "/syscall");
  std::vector<std::string> fds;
  for (const auto& e : std::filesystem::directory_iterator(proc + "/fd")) {
    fds.push_back(e.path().filename().string() + " " + std::filesystem::read_symlink(e.path()).string());
  }
  std::sort(fds.begin(), fds.end());
  EXPECT_EQ(fds, (std::vector<std::string>{"0 /dev/null", "1 /dev/null", "2 /dev/null"}));
  const std::string status = testing_support::read_file(proc + "/status");
  // The signals of the system, 1 to 31 (the C library keeps some above for itself).
  const auto mask_of = [&](const std::string& field) {
    const std::size_t at = status.find(field + ":\t");
    if (at == std::string::npos) return ~0ULL;
    return std::stoull(status.substr(at + field.size() + 2, 16), nullptr, 16) & 0x7FFFFFFFULL;
  };
  EXPECT_EQ(mask_of("SigIgn"), 0u);
  EXPECT_EQ(mask_of("SigBlk"), 0u);
  EXPECT_EQ(mask_of("SigCgt"), 0u);
  EXPECT_EQ(getsid(pid), pid);
  ::kill(pid, SIGKILL);
  int st = 0;
  EXPECT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(os::ended(pid));
}

TEST_F(ProgramBehind, TheDesktopProgramFindsTheMakerBesideItself) {
  const std::optional<std::string> folder = os::own_program_folder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(os::program_beside("no-such-program-here"), std::nullopt);
  // This test program's own folder holds itself.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string path(self, static_cast<std::size_t>(n));
  EXPECT_EQ(os::program_beside(path.substr(path.find_last_of('/') + 1)), path);
}

}  // namespace

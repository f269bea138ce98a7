/*
 * Runs the tool as a ptrace child and stops it at a chosen system call. The constructor forks a
 * child that stops itself before executing the tool; run_until then moves it from one system call
 * stop to the next until the predicate accepts one, and release_and_wait detaches it and collects
 * its status. Once ended_ is set, the destructor and release_and_wait leave the pid alone.
 */
#include "faults/held_tool.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "faults/fault_support.h"

namespace faults_test {
namespace {

// Exit code of a child that may not be traced; the constructor then sees an exit instead of a
// stop, and traced_ stays false.
constexpr int kNotTraceable = 126;

// The file a path in /proc names, as the system resolves it; "" when none.
std::string link_target(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  return ec ? std::string() : target.string();
}

std::string working_folder() {
  std::error_code ec;
  return std::filesystem::canonical(std::filesystem::current_path(), ec).string();
}

// True when `file` lies in the working folder and its name passes `name_fits`.
bool in_working_folder(const std::string& file, const std::function<bool(const std::string&)>& name_fits) {
  if (file.empty()) return false;
  const std::filesystem::path p(file);
  return p.parent_path() == working_folder() && name_fits(p.filename().string());
}

// The kernel returns errors as -1 to -4095; a mapping address that reads as a negative long lies
// outside that range.
bool failed(long result) { return result < 0 && result > -4096; }

}  // namespace

std::string SystemCall::file_of(long fd) const {
  // An anonymous mapping's -1 can arrive as -1 or as 4294967295, and both are turned away.
  if (fd < 0 || fd > INT_MAX) return {};
  return link_target("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
}

HeldTool::HeldTool(const std::vector<std::string>& args, const std::string& err) {
  pid_ = fork();
  if (pid_ == 0) {
    // LeakSanitizer looks for leaks at the end by tracing the tool's threads itself, which
    // a traced tool cannot be.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kNotTraceable);
    // Stops before the exec, so that the parent can set the trace options first.
    raise(SIGSTOP);
    exec_tool(args, err);
  }
  int st = 0;
  if (pid_ < 0 || waitpid(pid_, &st, 0) != pid_) {
    ended_ = true;
    return;
  }
  if (!WIFSTOPPED(st)) {
    ended_ = true;
    status_ = st;
    return;
  }
  // TRACESYSGOOD adds 0x80 to the signal of system call stops, TRACEEXEC makes exec report an
  // event, and EXITKILL ends the tool if the test dies.
  traced_ = ptrace(PTRACE_SETOPTIONS, pid_, nullptr,
                   PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL) == 0;
}

HeldTool::~HeldTool() {
  if (ended_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int st = 0;
  waitpid(pid_, &st, 0);
}

bool HeldTool::run_until(const std::function<bool(const SystemCall&)>& at) {
  if (!traced_ || ended_) return false;
  // Lives across the loop: a return stop brings the result but not the number or arguments, which
  // are kept from the entry.
  SystemCall call;
  call.pid = pid_;
  int deliver = 0;
  for (;;) {
    // The first resume passes 0, which drops the SIGSTOP the child raised.
    if (ptrace(PTRACE_SYSCALL, pid_, nullptr, deliver) != 0) return false;
    deliver = 0;
    int st = 0;
    if (waitpid(pid_, &st, 0) != pid_) return false;
    if (WIFEXITED(st) || WIFSIGNALED(st)) {
      ended_ = true;
      status_ = st;
      return false;
    }
    if (!WIFSTOPPED(st)) continue;
    const int sig = WSTOPSIG(st);
    if (sig == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) <= 0) continue;
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        call.number = static_cast<long>(info.entry.nr);
        for (std::size_t i = 0; i < call.args.size(); ++i) call.args[i] = info.entry.args[i];
        call.returned = false;
      } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
        call.returned = true;
        call.result = info.exit.rval;
      } else {
        continue;
      }
      if (at(call)) return true;
    } else if (sig != SIGTRAP || (st >> 16) == 0) {
      deliver = sig;  // a signal of the tool's own, passed on
    }
  }
}

int HeldTool::release_and_wait() {
  if (!ended_) {
    if (traced_) ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
    waitpid(pid_, &status_, 0);
    ended_ = true;
  }
  return status_;
}

bool tracing_allowed() {
  // The temporary HeldTool is destroyed at once, which kills its child; the answer is kept for the
  // rest of the process.
  static const bool allowed = HeldTool({"--help"}).traced();
  return allowed;
}

bool data_file_mapped(const SystemCall& call) {
  return call.returned && call.number == SYS_mmap && !failed(call.result) &&
         in_working_folder(call.file_of(static_cast<long>(call.args[4])),
                           [](const std::string& name) { return name == "QA.QAF"; });
}

bool temporary_made(const SystemCall& call, const std::string& target) {
  return call.returned && (call.number == SYS_open || call.number == SYS_openat) && !failed(call.result) &&
         in_working_folder(call.file_of(call.result), [&](const std::string& name) {
           // With target QA.CTL the name needs at least 12 characters: QA.CTL.a.tmp fits,
           // QA.CTL..tmp with 11 does not.
           return name.size() > target.size() + 5 && name.compare(0, target.size() + 1, target + ".") == 0 &&
                  name.compare(name.size() - 4, 4, ".tmp") == 0;
         });
}

}  // namespace faults_test

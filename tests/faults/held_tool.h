// The real tool held still at a moment of its run that a test names by a system call, so
// that what the test does then (cut the data file, rename another over it, kill or signal
// the tool) lands at that moment every time, however fast or slow the machine is. The
// tool runs traced (ptrace) until the moment, then is let go untraced.
#pragma once

#include <sys/types.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace faults_test {

// A system call of the held tool: on entry its number and arguments, on its return also
// its result.
struct SystemCall {
  pid_t pid = 0;
  long number = 0;
  std::array<unsigned long, 6> args{};
  bool returned = false;
  long result = 0;
  // The file that descriptor `fd` of the tool names now ("" when none).
  std::string file_of(long fd) const;
};

class HeldTool {
 public:
  // Starts mogura with `args` in the working folder, its standard output into /dev/null
  // and its standard error into `err`, stopped before its first instruction.
  explicit HeldTool(const std::vector<std::string>& args, const std::string& err = "/dev/null");
  ~HeldTool();
  HeldTool(const HeldTool&) = delete;
  HeldTool& operator=(const HeldTool&) = delete;

  // False where the system lets no test trace its child (tracing_allowed()).
  bool traced() const { return traced_; }
  // Runs the tool until it enters or returns from a system call `at` is true for, and
  // holds it there: true, or false when it ended first.
  bool run_until(const std::function<bool(const SystemCall&)>& at);
  // Lets the held tool go on untraced, then waits for its end: its wait status.
  int release_and_wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool traced_ = false;
  bool ended_ = false;
  int status_ = 0;
};

// False where the system lets no test trace its child: the tests that hold the tool skip.
bool tracing_allowed();

// Moments to hold at, in the working folder of the test:
// the return of the mapping of the data file QA.QAF;
bool data_file_mapped(const SystemCall& call);
// the return of the creation of a temporary file (NAME.XXXXXX.tmp) beside `target`.
bool temporary_made(const SystemCall& call, const std::string& target);

}  // namespace faults_test

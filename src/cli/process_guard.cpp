#include "cli/process_guard.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/options.h"
#include "store/io_result.h"
#include "store/live_temporaries.h"
#include "store/standard_descriptors.h"

namespace cli {
namespace {

void on_ending_signal(int sig) {
  store::remove_live_temporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void guard_process() {
  store::open_standard_descriptors();
  struct sigaction sa {};
  sa.sa_handler = on_ending_signal;
  sigemptyset(&sa.sa_mask);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    // A signal ignored by whoever started the tool (nohup) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

int report_io_failure(int code) {
  std::cerr << store::standard_error_words(code) << '\n';
  return kIoFailure;
}

int finish_output(int code) {
  errno = 0;
  std::cout.flush();
  const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return code;
  const int err = errno;
  return report_io_failure(err ? store::io_code_from_errno(err) : store::io_code_from_errno(EIO));
}

}  // namespace cli

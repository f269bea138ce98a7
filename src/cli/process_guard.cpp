#include "cli/process_guard.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/options.h"
#include "os/io_result.h"
#include "os/process.h"
#include "text/cp932.h"

namespace cli {

void guard_process() {
  os::start_program();
  os::remove_temporaries_on_ending_signals();
}

int report_io_failure(const os::IoError& failure) {
  std::cerr << text::to_utf8(os::error_text(failure)) << '\n';
  return kIoFailure;
}

int finish_output(int code) {
  errno = 0;
  std::cout.flush();
  const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return code;
  const int err = errno;
  return report_io_failure(os::io_error_from_errno(err ? err : EIO));
}

}  // namespace cli

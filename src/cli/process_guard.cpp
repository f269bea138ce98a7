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

int report_io_failure(int code) {
  std::cerr << text::to_utf8(os::standard_error_text(code)) << '\n';
  return kIoFailure;
}

int finish_output(int code) {
  errno = 0;
  std::cout.flush();
  const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return code;
  const int err = errno;
  return report_io_failure(err ? os::io_code_from_errno(err) : os::io_code_from_errno(EIO));
}

}  // namespace cli

#include "cli/process_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>

#include "cli/options.h"
#include "os/io_result.h"
#include "os/live_temporaries.h"
#include "os/standard_descriptors.h"
#include "text/cp932.h"
#include "os/io_result.h"
#include "os/live_temporaries.h"
#include "os/standard_descriptors.h"

namespace cli {
namespace {

// Standard output through a buffer of its own, written with write(2): the error of the
// write that failed is kept for the report. (Through stdio it is lost once the stream has
// failed: the writes after it are dropped, and the last flush sets no errno.)
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() { setp(buf_, buf_ + sizeof buf_); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    for (const char* p = pbase(); p < pptr();) {
      const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
      if (n >= 0) {
        p += n;
        continue;
      }
      if (errno == EINTR) continue;
      if (error_ == 0) error_ = errno;
      break;
    }
    setp(buf_, buf_ + sizeof buf_);  // what could not be written is dropped
    return error_ == 0;
  }

  char buf_[64 * 1024];
  int error_ = 0;
};

// Made once and never destroyed: the stream flushes it once more as the program ends.
StandardOutput& standard_output() {
  static StandardOutput* out = new StandardOutput;
  return *out;
}

void on_ending_signal(int sig) {
  os::remove_live_temporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void guard_process() {
  os::open_standard_descriptors();
  std::cout.rdbuf(&standard_output());
  // On a terminal each output goes out at once, in its order with the messages on
  // standard error, as a line-buffered stream gives it.
  if (::isatty(STDOUT_FILENO)) std::cout.setf(std::ios::unitbuf);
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
  std::cerr << os::standard_error_words(code) << '\n';
  return kIoFailure;
}

int finish_output(int code) {
  std::cout.flush();
  const int err = standard_output().error();
  if (err == 0 && std::cout) return code;
  return report_io_failure(os::io_code_from_errno(err != 0 ? err : EIO));
}

}  // namespace cli

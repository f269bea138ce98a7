#include "cli/process_guard.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/options.h"
#include "os/io_result.h"
#include "os/process.h"
#include "text/cp932.h"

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

}  // namespace

void guard_process() {
  os::start_program();
  std::cout.rdbuf(&standard_output());
  // On a terminal each output goes out at once, in its order with the messages on
  // standard error, as a line-buffered stream gives it.
  if (::isatty(STDOUT_FILENO)) std::cout.setf(std::ios::unitbuf);
  os::remove_temporaries_on_ending_signals();
}

// The words come as written in the source (UTF-8), so that a failure to load the
// converter can still be told.
int report_io_failure(const os::IoError& failure) {
  std::cerr << os::standard_error_words(failure.code());
  if (!failure.reason().empty()) std::cerr << '\n' << text::to_utf8(failure.reason());
  std::cerr << '\n';
  return kIoFailure;
}

int finish_output(int code) {
  std::cout.flush();
  const int err = standard_output().error();
  if (err == 0 && std::cout) return code;
  return report_io_failure(os::io_error_from_errno(err != 0 ? err : EIO));
}

}  // namespace cli

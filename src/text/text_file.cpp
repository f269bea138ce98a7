#include "text/text_file.h"

#include <algorithm>
#include <cstring>

namespace text {

TextReader::TextReader(Source source) : source_(std::move(source)), buf_(64 * 1024) {}

TextReader::TextReader(std::string_view whole) : buf_(whole.begin(), whole.end()), end_(whole.size()) {
  exhausted_ = true;
}

bool TextReader::fill() {
  if (pos_ < end_) return true;
  if (exhausted_) return false;
  pos_ = 0;
  end_ = source_(buf_.data(), buf_.size());
  if (end_ == 0) exhausted_ = true;
  return end_ > 0;
}

int TextReader::peek() {
  if (!fill()) return -1;
  return static_cast<unsigned char>(buf_[pos_]);
}

bool TextReader::eof() {
  const int b = peek();
  return b < 0 || b == 0x1A;
}

std::string TextReader::read_line(std::size_t limit) { return std::string(read_line_view(limit)); }

std::string_view TextReader::read_line_view(std::size_t limit) {
  // A line that ends in the buffer is given where it lies, unless its CR is the buffer's
  // last byte: looking for an LF after it would read the buffer anew.
  if (pos_ < end_) {
    const char* start = buf_.data() + pos_;
    const char* stop = buf_.data() + end_;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<std::size_t>(stop - start)));
    const char* run_end = cr ? cr : stop;
    const auto* sub = static_cast<const char*>(std::memchr(start, 0x1A, static_cast<std::size_t>(run_end - start)));
    if (sub || (cr && cr + 1 < stop)) {
      const char* e = sub ? sub : cr;
      const auto run = static_cast<std::size_t>(e - start);
      pos_ += run;
      if (!sub) {
        ++pos_;
        if (buf_[pos_] == '\n') ++pos_;
      }
      return {start, std::min(run, limit)};
    }
  }
  line_.clear();
  for (;;) {
    const int b = peek();
    if (b < 0 || b == 0x1A) return line_;
    if (b == '\r') {
      ++pos_;
      if (peek() == '\n') ++pos_;
      return line_;
    }
    // Take the run of ordinary bytes in the buffer at once.
    const char* start = buf_.data() + pos_;
    const auto avail = static_cast<std::size_t>(end_ - pos_);
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', avail));
    const std::size_t to_cr = cr ? static_cast<std::size_t>(cr - start) : avail;
    const auto* sub = static_cast<const char*>(std::memchr(start, 0x1A, to_cr));
    const std::size_t run = sub ? static_cast<std::size_t>(sub - start) : to_cr;
    if (line_.size() < limit) line_.append(start, std::min(run, limit - line_.size()));
    pos_ += run;
  }
}

}  // namespace text

#include "text/text_file.h"

#include <algorithm>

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

std::string TextReader::read_line(std::size_t limit) {
  std::string line;
  for (;;) {
    const int b = peek();
    if (b < 0 || b == 0x1A) return line;
    if (b == '\r') {
      ++pos_;
      if (peek() == '\n') ++pos_;
      return line;
    }
    // Take the run of ordinary bytes in the buffer at once.
    const char* start = buf_.data() + pos_;
    const char* stop = buf_.data() + end_;
    const char* p = start;
    while (p < stop && *p != '\r' && *p != 0x1A) ++p;
    const std::size_t run = static_cast<std::size_t>(p - start);
    if (line.size() < limit) line.append(start, std::min(run, limit - line.size()));
    pos_ += run;
  }
}

}  // namespace text

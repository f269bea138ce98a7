#include "text/text_file.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace text {
namespace {

// The first CR, byte 1A or (with `lf`) LF in [p, stop), or stop: where a line's ordinary
// bytes end.
const char* line_end(const char* p, const char* stop, bool lf) {
  // Without lf, an LF is looked for as a second CR: it matches nothing new.
  const char second = lf ? '\n' : '\r';
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i other = _mm_set1_epi8(second);
  const __m128i sub = _mm_set1_epi8(0x1A);
  for (; p + 16 <= stop; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, sub)), _mm_cmpeq_epi8(v, other));
    const int mask = _mm_movemask_epi8(hit);
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; p < stop; ++p) {
    if (*p == '\r' || *p == 0x1A || *p == second) return p;
  }
  return stop;
}

}  // namespace

std::size_t first_line_break(std::string_view line) { return line.find_first_of(std::string_view("\r\x1A", 2)); }

TextReader::TextReader(Source source, LineEnds ends)
    : source_(std::move(source)), lf_ends_line_(ends == LineEnds::CrOrLf), buf_(64 * 1024) {}

TextReader::TextReader(std::string_view whole, LineEnds ends)
    : lf_ends_line_(ends == LineEnds::CrOrLf), buf_(whole.begin(), whole.end()), end_(whole.size()) {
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
    const char* e = line_end(start, stop, lf_ends_line_);
    if (e < stop && (*e == 0x1A || e + 1 < stop)) {
      const auto run = static_cast<std::size_t>(e - start);
      pos_ += run;
      if (*e == '\r') {
        ++pos_;
        if (buf_[pos_] == '\n') ++pos_;
      } else if (*e == '\n') {
        ++pos_;
      }
      return {start, std::min(run, limit)};
    }
  }
  line_.clear();
  for (;;) {
    const int b = peek();
    if (b < 0 || b == 0x1A) return line_;
    if (ends_line(static_cast<char>(b))) {
      ++pos_;
      if (b == '\r' && peek() == '\n') ++pos_;
      return line_;
    }
    // Take the run of ordinary bytes in the buffer at once.
    const char* start = buf_.data() + pos_;
    const auto run = static_cast<std::size_t>(line_end(start, buf_.data() + end_, lf_ends_line_) - start);
    if (line_.size() < limit) line_.append(start, std::min(run, limit - line_.size()));
    pos_ += run;
  }
}

}  // namespace text

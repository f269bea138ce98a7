// Lines are mostly given where they lie in the reader's buffer, and put together only
// when they cross its end: wherever the buffer ends, the lines must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/seeded_random.h"
#include "text/text_file.h"

namespace {

// The rule, byte by byte: a line ends at CR (an LF right after it belongs to the end), a
// lone LF is text, 1A ends the file; a line is cut to `limit`. At least one line.
std::vector<std::string> lines_by_rule(const std::string& s, std::size_t limit) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  do {
    std::string line;
    while (i < s.size() && s[i] != '\r' && s[i] != 0x1A) {
      if (line.size() < limit) line += s[i];
      ++i;
    }
    if (i < s.size() && s[i] == '\r') {
      ++i;
      if (i < s.size() && s[i] == '\n') ++i;
    }
    lines.push_back(line);
  } while (i < s.size() && s[i] != 0x1A);
  return lines;
}

std::vector<std::string> lines_read(text::TextReader& in, std::size_t limit) {
  std::vector<std::string> lines;
  do {
    lines.emplace_back(in.read_line_view(limit));
  } while (!in.eof());
  return lines;
}

TEST(TextReaderView, LinesAreTheSameWhereverTheBufferEnds) {
  testing_support::SeededRandom rng(77);
  const std::string text_bytes = "ab \n\xB1\x83\x41";
  for (int round = 0; round < 3000; ++round) {
    // Short and long lines (the buffer is searched 16 bytes at a time); 1A seldom, so
    // that most inputs have lines after the first.
    std::string s;
    const std::size_t n = rng() % 400;
    const unsigned line_end = 2 + rng() % 60;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned roll = rng() % line_end;
      s += roll == 0 ? '\r' : roll == 1 && rng() % 20 == 0 ? '\x1A' : text_bytes[rng() % text_bytes.size()];
    }
    const std::size_t limit = 1 + rng() % 80;
    const std::vector<std::string> expected = lines_by_rule(s, limit);

    text::TextReader whole(s);
    ASSERT_EQ(lines_read(whole, limit), expected) << round;

    const std::size_t chunk = 1 + rng() % 33;
    auto pos = std::make_shared<std::size_t>(0);
    text::TextReader pieces([s, chunk, pos](char* buf, std::size_t cap) -> std::size_t {
      const std::size_t k = std::min({chunk, cap, s.size() - *pos});
      std::copy_n(s.data() + *pos, k, buf);
      *pos += k;
      return k;
    });
    ASSERT_EQ(lines_read(pieces, limit), expected) << round << " in pieces of " << chunk;
  }
}

}  // namespace

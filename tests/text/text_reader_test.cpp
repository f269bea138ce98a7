/*
 * Pins down how TextReader splits bytes into lines, and that the result does not depend on how the
 * bytes arrive. Tables of cases are read both from a whole text and from a source that hands out a
 * few bytes per call, so that line ends, cuts and 1A fall on the borders between chunks.
 */
#include "text/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every line until the end of the file, at least one (as the loaders read).
std::vector<std::string> all_lines(text::TextReader& in, std::size_t limit) {
  std::vector<std::string> lines;
  do {
    // Reading comes before asking for the end, so an input that starts with 1A still gives one
    // empty line. In turn eof() must be true right after the last line, or an extra empty one
    // would be added.
    lines.push_back(in.read_line(limit));
  } while (!in.eof());
  return lines;
}

// A source that hands out at most `chunk` bytes per call.
text::TextReader::Source chunked(const std::string& data, std::size_t chunk) {
  auto pos = std::make_shared<std::size_t>(0);
  // `data` is captured by copy, since callers pass temporaries. The position is shared through a
  // pointer, so copies of the source go on from the same place.
  return [data, chunk, pos](char* buf, std::size_t cap) -> std::size_t {
    // Becomes 0 once the data is used up, which is how the reader learns of the end.
    const std::size_t n = std::min({chunk, cap, data.size() - *pos});
    std::copy_n(data.data() + *pos, n, buf);
    *pos += n;
    return n;
  };
}

using Lines = std::vector<std::string>;

// `input`, read with each line cut to `limit` bytes, must give exactly `lines`.
struct Case {
  const char* name;
  std::string input;
  std::size_t limit;
  Lines lines;
};

// In "a\r\r\nb" the first CR ends "a", the second CR and its LF end an empty line, and "b" ends
// with the file: three lines. The literals are split after \x1A because a following a to f would
// be read as part of the hex escape.
const Case kCases[] = {
    {"crlf", "ab\r\ncd\r\n", 20, {"ab", "cd"}},
    {"lone cr ends a line", "ab\rcd\r", 20, {"ab", "cd"}},
    {"lone lf is text", "ab\ncd\r\nef", 20, {"ab\ncd", "ef"}},
    {"last line without end", "ab\r\ncd", 20, {"ab", "cd"}},
    {"empty lines", "\r\n\r\nx\r\n", 20, {"", "", "x"}},
    {"1A ends the file", "ab\r\ncd\x1A" "ef\r\ngh\r\n", 20, {"ab", "cd"}},
    {"1A at the start", "\x1A" "ab\r\n", 20, {""}},
    {"long line cut, rest skipped", "abcdefgh\r\nxy\r\n", 3, {"abc", "xy"}},
    {"cut at exactly the limit", "abc\r\nxy", 3, {"abc", "xy"}},
    {"cr lf split: lf not a line", "a\r\r\nb", 20, {"a", "", "b"}},
};

TEST(TextReader, LineEndsAndLimits) {
  for (const Case& c : kCases) {
    text::TextReader whole(c.input);
    EXPECT_EQ(all_lines(whole, c.limit), c.lines) << c.name;
  }
}

TEST(TextReader, SmallChunksFromASourceReadTheSame) {
  for (const Case& c : kCases) {
    // In chunks of 1 a CR and its LF come from separate calls, so the reader must still join them
    // into one line end.
    for (std::size_t chunk : {1u, 2u, 3u}) {
      text::TextReader in(chunked(c.input, chunk));
      EXPECT_EQ(all_lines(in, c.limit), c.lines) << c.name << " in chunks of " << chunk;
    }
  }
}

// A UTF-8 CSV file ends its lines at LF too, alone or after CR, in any mix.
TEST(TextReader, LfEndsLinesWhereAskedFor) {
  // In "a\r\n\nb" the LF after the CR belongs to the first end, and the next LF ends an empty line
  // of its own.
  const Case cases[] = {
      {"lf", "ab\ncd\n", 20, {"ab", "cd"}},
      {"mixed", "a\r\nb\nc\rd", 20, {"a", "b", "c", "d"}},
      {"empty lines", "\n\n\r\nx", 20, {"", "", "", "x"}},
      {"cr lf is one end", "a\r\n\nb", 20, {"a", "", "b"}},
      {"1A still ends the file", "a\nb\x1A" "c\n", 20, {"a", "b"}},
      {"cut, rest skipped", "abcdef\nxy\n", 3, {"abc", "xy"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {1u, 2u, 64u}) {
      text::TextReader in(chunked(c.input, chunk), text::LineEnds::CrOrLf);
      EXPECT_EQ(all_lines(in, c.limit), c.lines) << c.name << " in chunks of " << chunk;
    }
    text::TextReader whole(c.input, text::LineEnds::CrOrLf);
    EXPECT_EQ(all_lines(whole, c.limit), c.lines) << c.name;
  }
}

TEST(TextReader, EmptyInputIsAtItsEndAtOnce) {
  // Braces are needed here: with parentheses this would declare a function.
  text::TextReader whole{std::string_view()};
  EXPECT_TRUE(whole.eof());
  EXPECT_EQ(whole.read_line(10), "");
  EXPECT_TRUE(whole.eof());
  text::TextReader source(chunked("", 4));
  EXPECT_TRUE(source.eof());
}

TEST(TextReader, OneCrLfLineIsOneLine) {
  // The end of the file right after CR LF: no empty second line.
  text::TextReader in(chunked("1.\r\n", 3));
  // The first chunk is "1.\r" and the LF comes alone in the next, so the reader must take that LF
  // in before eof() can be true.
  EXPECT_EQ(in.read_line(20), "1.");
  EXPECT_TRUE(in.eof());
}

TEST(TextReader, LongLineAcrossManyChunksIsCut) {
  const std::string line(200000, 'q');
  text::TextReader in(chunked(line + "\r\nnext\r\n", 70000));
  // The line takes at least three calls to the source. Its first 50 bytes are kept, and the other
  // 199950 must be skipped for "next" to come out whole.
  EXPECT_EQ(in.read_line(50), std::string(50, 'q'));
  EXPECT_EQ(in.read_line(50), "next");
  EXPECT_TRUE(in.eof());
}

TEST(TextWriter, AppendLineEndsWithCrLf) {
  std::string out;
  text::append_line(out, "1.");
  text::append_line(out, "");
  EXPECT_EQ(out, "1.\r\n\r\n");
}

}  // namespace

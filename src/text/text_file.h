// Lines of the program's text files (class list, field lists, presets, CSV).
// Written: CR LF after every line. Read: a line ends at CR; an LF right after the CR
// belongs to the line end; a lone LF is ordinary text; a byte 1A ends the file.
// A UTF-8 CSV file, made by the tools of any system, also ends its lines at a lone LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

enum class LineEnds {
  Cr,       // CR or CR LF; a lone LF is text
  CrOrLf,   // CR, CR LF or LF
};

class TextReader {
 public:
  // Pulls up to `cap` more bytes into `buf`; returns how many, 0 at the end of the file.
  using Source = std::function<std::size_t(char* buf, std::size_t cap)>;

  explicit TextReader(Source source, LineEnds ends = LineEnds::Cr);
  explicit TextReader(std::string_view whole, LineEnds ends = LineEnds::Cr);

  // True at the end of the file or at a byte 1A.
  bool eof();
  // The next line without its end, cut to `limit` bytes; the rest of the line is skipped.
  std::string read_line(std::size_t limit);
  // The same, good until the next read: mostly the bytes where they lie in the reader's
  // buffer, so that a long file is read without making a string of each line.
  std::string_view read_line_view(std::size_t limit);

 private:
  bool fill();  // false when nothing more can be read
  int peek();   // next byte, or -1 at the end of the file

  bool ends_line(char c) const { return c == '\r' || (c == '\n' && lf_ends_line_); }

  Source source_;
  bool lf_ends_line_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool exhausted_ = false;
  std::string line_;  // a line that did not lie whole in the buffer
};

// Where a text written as one line would not read back as that line: the first CR (a
// line end) or byte 1A (the end of the file) in it; npos when there is none. A lone LF
// reads back as text.
std::size_t first_line_break(std::string_view line);

// The name of such a byte in a message: "CR" or "1A".
inline const char* line_break_name(char c) { return c == '\r' ? "CR" : "1A"; }

// Appends `line` and CR LF.
inline void append_line(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

}  // namespace text

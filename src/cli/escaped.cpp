#include "cli/escaped.h"

#include <cstdio>

namespace cli {
namespace {

// The escape of a byte written as one, or none.
const char* escape_of(char c) {
  switch (c) {
    case '\\': return "\\\\";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\n': return "\\n";
    default: return nullptr;
  }
}

}  // namespace

std::string escaped(std::string_view utf8) {
  // Copied in stretches between escapes: a listing escapes some 30,000 cells, most of
  // them with nothing to escape.
  std::string out;
  out.reserve(utf8.size());
  std::size_t from = 0;
  char code[8];
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const char* e = escape_of(utf8[i]);
    // U+0080..U+009F: a terminal takes U+009B as ESC [ and U+009D as ESC ].
    const bool c1 = c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (!e && !c1 && c >= 0x20 && c != 0x7F) continue;
    out.append(utf8.substr(from, i - from));
    if (e) {
      out += e;
    } else if (c1) {
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(utf8[++i]));
      out += code;
    } else {
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    }
    from = i + 1;
  }
  out.append(utf8.substr(from));
  return out;
}

std::string escaped_lines(std::string_view utf8) {
  std::string out;
  for (std::size_t from = 0;;) {
    const std::size_t end = utf8.find("\r\n", from);
    out += escaped(utf8.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return out;
    out += '\n';
    from = end + 2;
  }
}

}  // namespace cli

#include "cli/escaped.h"

#include <cstdio>

namespace cli {

std::string escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char code[8];
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      // U+0080..U+009F: a terminal takes U+009B as ESC [ and U+009D as ESC ].
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(utf8[++i]));
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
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

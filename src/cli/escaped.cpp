#include "cli/escaped.h"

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
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char* e = escape_of(utf8[i]);
    if (!e) continue;
    out.append(utf8.substr(from, i - from));
    out += e;
    from = i + 1;
  }
  out.append(utf8.substr(from));
  return out;
}

}  // namespace cli

/*
 * Decodes and encodes one UTF-8 character at a time. The decoder gives a length of at least 1 even
 * for bad bytes, so a caller that steps by it moves forward through any input.
 */
#include "text/utf8.h"

namespace text {

Utf8Char utf8_char_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t n;
  std::uint32_t cp;
  std::uint32_t least;  // the smallest code point of that length: below it the form is overlong
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1Fu, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0Fu, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07u, least = 0x10000;
  } else {
    return {b0, 1, false};  // a continuation byte, or a byte no UTF-8 uses
  }
  std::size_t k = 1;
  for (; k < n && i + k < s.size(); ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // The byte that breaks the sequence is not counted: E3 41 gives length 1, and the next call
    // starts at 41 and reads "A".
    if ((b & 0xC0) != 0x80) break;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // E3 81 82 builds 3, then 0xC1, then 0x3042, above least 0x800: valid. C0 AF builds 0x2F, below
  // least 0x80: invalid, with length 2.
  const bool valid = k == n && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  return {cp, k, valid};
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace text

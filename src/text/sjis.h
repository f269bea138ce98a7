// Shift-JIS (code page 932) byte text: character units, byte cuts, numbers.
// Every text of the program, in memory and on disk, is kept as these bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// A byte from 0x80 to 0x9F or from 0xE0 to 0xFF starts a double-byte character;
// every other byte (ASCII, half-width katakana 0xA1..0xDF) stands alone.
constexpr bool is_lead_byte(unsigned char b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

// Length of the character that starts at s[i]: 2 for a lead byte with a byte after it, else 1.
constexpr std::size_t char_len(std::string_view s, std::size_t i) {
  return (is_lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// True when s holds a double-byte character anywhere (scanned by character units).
bool has_double_byte(std::string_view s);

// The first `limit` bytes of s; the cut may split a double-byte character.
constexpr std::string_view cut_bytes(std::string_view s, std::size_t limit) {
  return s.substr(0, limit < s.size() ? limit : s.size());
}

// Decimal with leading spaces up to `width` characters; a longer number is not cut.
std::string right_aligned(long long value, int width);

// The number formed by the decimal digits of s after any leading spaces; 0 when none.
long long leading_number(std::string_view s);

inline std::string spaces(std::size_t n) { return std::string(n, ' '); }

}  // namespace text

// Characters of UTF-8 text, read strictly: an overlong form, a surrogate, a code point
// past U+10FFFF or a missing continuation byte is no character, so that bytes which only
// look like one (C0 AF for "/") are never taken for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

struct Utf8Char {
  std::uint32_t code_point = 0;
  std::size_t length = 1;  // bytes taken; at least 1, also for bytes that are no character
  bool valid = false;
};

// The character that starts at s[i] (i < s.size()). Where the bytes are no character,
// `length` covers the lead byte and the continuation bytes right after it that it announces.
Utf8Char utf8_char_at(std::string_view s, std::size_t i);

// The code point as UTF-8 bytes, appended to `out`.
void append_utf8(std::string& out, std::uint32_t code_point);

}  // namespace text

// Whether text bytes are Shift-JIS or UTF-8, for a file that may come in either: a CSV
// file given to import with or without --utf8.
#pragma once

#include <string_view>

namespace text {

enum class TextEncoding {
  Ascii,     // no byte above 0x7F: the same text in both
  ShiftJis,  // Shift-JIS that is no UTF-8, or UTF-8 only as Latin letters where Shift-JIS reads katakana
  Utf8,      // UTF-8 with characters from U+0800 on (kana, kanji), or not Shift-JIS
  Neither,   // bytes that are no character in either: damaged text of either
};

// The encoding the bytes are more plausibly in. Pure ASCII is Ascii. Valid UTF-8 that
// holds a multi-byte character is UTF-8 when it is no valid Shift-JIS, or when it holds a
// character of three bytes or more: Shift-JIS text seldom forms one, Japanese UTF-8
// is made of them. Valid UTF-8 of two-byte characters alone (U+0080 to U+07FF) that is
// also Shift-JIS reads as half-width katakana there (C2 B1 is ﾂｱ, or ±): Shift-JIS.
// Bytes that are no UTF-8 are Shift-JIS when they are valid Shift-JIS, else Neither.
TextEncoding guess_encoding(std::string_view bytes);

}  // namespace text

// Conversion between the program's Shift-JIS bytes (Windows-31J, CP932) and UTF-8,
// used only where text meets the screen or the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// CP932 bytes to UTF-8. Bytes that are not a valid character (a double-byte character
// cut in half) become U+FFFD; the stored bytes themselves never change.
std::string to_utf8(std::string_view cp932);
// The same, by iconv alone: the whole text, else each unit by itself. to_utf8 answers
// what this answers, from a table of the units it has met.
std::string to_utf8_unit_by_unit(std::string_view cp932);

// UTF-8 to CP932, or nothing when a character cannot be stored in CP932.
// The JIS forms that input methods type (〜 ‖ − ¢ £ ¬) are taken as their CP932 twins.
std::optional<std::string> from_utf8(std::string_view utf8);

// Like from_utf8, but an unstorable character is dropped; `lost` tells whether any was.
std::string from_utf8_lossy(std::string_view utf8, bool* lost = nullptr);

// Why `utf8` cannot be stored in CP932, naming the first character that CP932 cannot
// store with its code point ("☃ (U+2603) は Shift-JIS で保存できません"), or the first
// bytes that are no UTF-8 character ("バイト C0 AF は UTF-8 ではありません"); "" when it
// can be. In the words of mogura's messages, which are Japanese as the window's are.
std::string why_unstorable(std::string_view utf8);

// Opens the calling thread's converters now: the system loads them from files on their
// first use, which needs descriptors that may be short later, when an error is to be
// told. 0, or the errno of the failure (a converter that cannot be opened later throws
// std::system_error).
int prepare_conversions();

}  // namespace text

namespace text {
// The program's own words, written in UTF-8 in the source, as the Shift-JIS bytes it
// stores and shows. Every such text is storable; a slip is a programming error.
std::string sj(std::string_view utf8);
}  // namespace text

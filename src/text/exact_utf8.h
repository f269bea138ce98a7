// A UTF-8 form of Shift-JIS text lines that reads back to the same bytes, for text files
// that leave the program in UTF-8 and come back (the CSV layout in UTF-8):
//
// - each character is written as its Unicode character;
// - a character that CP932 stores under more than one code (NEC row 13 shares ≒ ≡ ∫ √ ∵
//   ∩ ∪ ... with JIS row 2, the NEC-selected IBM codes 0xED40..0xEEFC share theirs with
//   the IBM codes 0xFA40..0xFC4B) is written plainly for the code that UTF-8 input gives
//   back, and followed by a variation selector for each other code: U+FE00 for the lowest
//   of them, U+FE01 for the next (∵ is 0x81E6, ∵ U+FE00 is 0x879A, ∵ U+FE01 is 0xFA5B);
// - a byte that is no character (a lead byte cut off from its second byte, a pair that
//   CP932 leaves unassigned, 0x80, 0xA0, 0xFD to 0xFF), a lone LF and a byte 1A (which a
//   UTF-8 reader would take for a line end and the end of the file) are written as the
//   private-use character U+EF00 plus the byte: U+EF82 for a lone 0x82, U+EF0A for LF.
// CR, and CR LF, stay as they are: they end lines in both forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// Shift-JIS text, lines and line ends included, in the form above.
std::string to_utf8_exact(std::string_view sjis);

// One line of that form (or of any UTF-8 text) back in Shift-JIS bytes. Nothing when it
// holds bytes that are no UTF-8, a character CP932 cannot store, or a variation selector
// that names no code of the character before it; `why` then tells which, as
// why_unstorable does.
std::optional<std::string> from_utf8_exact(std::string_view utf8, std::string* why = nullptr);

}  // namespace text

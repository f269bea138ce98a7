/*
 * Reads the bytes as strict UTF-8, and the first sequence that fails sends the whole text to the
 * Shift-JIS check instead.
 */
#include "text/encoding_guess.h"

#include "text/utf8.h"

namespace text {
namespace {

// Every byte is an ASCII byte, a half-width katakana, or a CP932 lead byte followed by
// a trail byte.
bool valid_shift_jis(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    // A lead byte at the very end has no trail byte, so text cut inside a character fails.
    if (!lead || i + 1 >= s.size()) return false;
    const auto t = static_cast<unsigned char>(s[++i]);
    if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  }
  return true;
}

}  // namespace

TextEncoding guess_encoding(std::string_view bytes) {
  bool multi = false, wide = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = utf8_char_at(bytes, i);
    if (!c.valid) return valid_shift_jis(bytes) ? TextEncoding::ShiftJis : TextEncoding::Neither;
    multi = true;
    wide = wide || c.code_point >= 0x800;
    i += c.length;
  }
  if (!multi) return TextEncoding::Ascii;
  // C3 A9 is U+00E9, so wide stays false, and both bytes pass as half-width katakana: ShiftJis. E3
  // 81 82 is U+3042, which sets wide: Utf8.
  return wide || !valid_shift_jis(bytes) ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
}

}  // namespace text

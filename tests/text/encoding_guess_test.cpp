// The guess between Shift-JIS and UTF-8 of a file to import.
#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"
#include "text/encoding_guess.h"

namespace {

using text::TextEncoding;

TEST(EncodingGuess, TellsShiftJisFromUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding guess;
  };
  const Case cases[] = {
      {"empty", "", TextEncoding::Ascii},
      {"ASCII", "2, 1,1,note,a1,subject,body\r\n", TextEncoding::Ascii},
      {"UTF-8 kana and kanji", "2, 1,1,メモ,,東京,本文\r\n", TextEncoding::Utf8},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" "2, 1,1,a,,b,c\r\n", TextEncoding::Utf8},
      {"UTF-8 of two-byte letters only, not Shift-JIS", "caf\xC3\xA9 \xC3\xA0", TextEncoding::Utf8},
      {"Shift-JIS kanji", text::sj("2, 1,1,メモ,,東京,本文\r\n"), TextEncoding::ShiftJis},
      {"Shift-JIS half-width katakana", text::sj("ｽﾀｰﾄ"), TextEncoding::ShiftJis},
      // C2 B1 C2 B1 is ±± in UTF-8 and ﾂｱﾂｱ in Shift-JIS.
      {"both, as two-byte letters: half-width katakana", "\xC2\xB1\xC2\xB1", TextEncoding::ShiftJis},
      // E0 A1 B1 is U+0871 in UTF-8 and a kanji and ｱ in Shift-JIS.
      {"both, with a three-byte character", "\xE0\xA1\xB1", TextEncoding::Utf8},
      {"Shift-JIS that is an overlong UTF-8 form", "\xC0\xAF", TextEncoding::ShiftJis},
      {"Shift-JIS that is UTF-8 cut in a character", "\xE6\x9D", TextEncoding::ShiftJis},
      {"neither: a lone lead byte", "n\x82", TextEncoding::Neither},
      {"neither: UTF-8 with a byte no Shift-JIS has", "東京\xFF", TextEncoding::Neither},
  };
  for (const Case& c : cases) EXPECT_EQ(text::guess_encoding(c.bytes), c.guess) << c.what;
}

}  // namespace

#include "text/exact_utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"
#include "text/sjis.h"

namespace {

std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// Every byte, every pair a lead byte can start (assigned or not) and every lead byte at
// the end of a text reads back as the same bytes, inside a line and at its end.
TEST(ExactUtf8, EveryByteAndEveryPairComesBack) {
  int selected = 0;  // codes written with a variation selector
  for (unsigned a = 0; a < 0x100; ++a) {
    for (unsigned b = 0; b < 0x100; ++b) {
      const std::string code = bytes({static_cast<unsigned char>(a), static_cast<unsigned char>(b)});
      if (!text::is_lead_byte(static_cast<unsigned char>(a)) && b > 0) continue;
      for (const std::string& sjis : {code, "x" + code + "y", code.substr(0, 1)}) {
        const std::string utf8 = text::to_utf8_exact(sjis);
        std::string why;
        const std::optional<std::string> back = text::from_utf8_exact(utf8, &why);
        ASSERT_TRUE(back) << std::hex << a << ' ' << b << ": " << why;
        ASSERT_EQ(*back, sjis) << std::hex << a << ' ' << b;
      }
      if (text::to_utf8_exact(code).find("\xEF\xB8") != std::string::npos) ++selected;
    }
  }
  // NEC row 13 and the NEC-selected IBM codes that UTF-8 input would give as other codes.
  EXPECT_EQ(selected, 398);
}

TEST(ExactUtf8, FormsOfCodesThatAreNoCharacterOrShareOne) {
  struct Case {
    const char* what;
    std::string sjis;
    std::string utf8;
  };
  const Case cases[] = {
      {"JIS row 2 is the plain character", bytes({0x81, 0xE6}), "∵"},
      {"NEC row 13, the first other code", bytes({0x87, 0x9A}), "∵\uFE00"},
      {"IBM extension, the second", bytes({0xFA, 0x5B}), "∵\uFE01"},
      {"NEC row 13 of ≒", bytes({0x87, 0x90}), "≒\uFE00"},
      {"NEC-selected IBM of 髙", bytes({0xEE, 0xE0}), "髙\uFE00"},
      {"IBM 髙 is what UTF-8 gives", bytes({0xFB, 0xFC}), "髙"},
      {"NEC Ⅰ is what UTF-8 gives", bytes({0x87, 0x54}), "Ⅰ"},
      {"IBM Ⅰ", bytes({0xFA, 0x4A}), "Ⅰ\uFE00"},
      {"a lead byte cut off at the end", "ab" + bytes({0x82}), "ab\uEF82"},
      {"a lead byte before a space", bytes({0x82, 0x20}), "\uEF82 "},
      {"a pair CP932 leaves unassigned", bytes({0x85, 0x40}), "\uEF85@"},
      {"bytes that are never characters", bytes({0x80, 0xA0, 0xFD}), "\uEF80\uEFA0\uEFFD"},
      {"a lone LF", "a\nb", "a\uEF0Ab"},
      {"CR LF and CR end lines", "a\r\nb\rc", "a\r\nb\rc"},
      {"an LF after a line end's LF", "a\r\n\nb", "a\r\n\uEF0Ab"},
      {"a byte 1A", "a\x1A" "b", "a\uEF1Ab"},
      {"half-width katakana and text", *text::from_utf8("ｽﾀｰﾄ東京①㈱"), "ｽﾀｰﾄ東京①㈱"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::to_utf8_exact(c.sjis), c.utf8) << c.what;
    EXPECT_EQ(text::from_utf8_exact(c.utf8), c.sjis) << c.what;
  }
}

TEST(ExactUtf8, Utf8WrittenElsewhereIsTakenAsCp932TakesIt) {
  // The JIS forms input methods type, and characters of any text.
  EXPECT_EQ(text::from_utf8_exact("1\u301C2"), text::from_utf8("1\uFF5E2"));
  EXPECT_EQ(text::from_utf8_exact("漢字かなカナ abc"), text::from_utf8("漢字かなカナ abc"));
  struct Case {
    std::string utf8;
    std::string why;
  };
  const Case refused[] = {
      {"a\u2603", "☃ (U+2603) は Shift-JIS で保存できません"},
      {"\xC0\xAF", "バイト C0 AF は UTF-8 ではありません"},
      {"\xED\xA0\x80", "バイト ED A0 80 は UTF-8 ではありません"},  // a surrogate
      {"a\xE3\x81", "バイト E3 81 は UTF-8 ではありません"},        // a character cut short
      {"a\uFE00", "U+0061 の後の U+FE00 にあたる Shift-JIS のコードはありません"},
      {"∵\uFE02", "U+2235 の後の U+FE02 にあたる Shift-JIS のコードはありません"},
      {"\uFFFD", "\uFFFD (U+FFFD) は Shift-JIS で保存できません"},
  };
  for (const Case& c : refused) {
    std::string why;
    EXPECT_FALSE(text::from_utf8_exact(c.utf8, &why)) << c.utf8;
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace

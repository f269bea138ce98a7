#include "text/cp932.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

TEST(Cp932, WindowsCharactersRoundTrip) {
  // The NEC and IBM extensions that strict Shift_JIS lacks.
  struct Case {
    const char* utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"①", bytes({0x87, 0x40})}, {"㈱", bytes({0x87, 0x8A})}, {"Ⅲ", bytes({0x87, 0x56})},
      {"髙", bytes({0xFB, 0xFC})}, {"ｽﾀｰﾄ", bytes({0xBD, 0xC0, 0xB0, 0xC4})},
      {"漢字かなカナ", std::string()},  // only the round trip is checked
  };
  for (const Case& c : cases) {
    const std::optional<std::string> sj = text::from_utf8(c.utf8);
    ASSERT_TRUE(sj) << c.utf8;
    if (!c.cp932.empty()) {
      EXPECT_EQ(*sj, c.cp932) << c.utf8;
    }
    EXPECT_EQ(text::to_utf8(*sj), c.utf8);
  }
}

TEST(Cp932, JisFormsTypedByInputMethodsBecomeTheirCp932Twins) {
  struct Case {
    const char* typed;
    std::string cp932;
    const char* shown;  // what those bytes read back as
  };
  const Case cases[] = {
      {"\u301C", bytes({0x81, 0x60}), "\uFF5E"},  // 〜 -> ～
      {"\u2016", bytes({0x81, 0x61}), "\u2225"},  // ‖ -> ∥
      {"\u2212", bytes({0x81, 0x7C}), "\uFF0D"},  // − -> －
      {"\u00A2", bytes({0x81, 0x91}), "\uFFE0"},  // ¢ -> ￠
      {"\u00A3", bytes({0x81, 0x92}), "\uFFE1"},  // £ -> ￡
      {"\u00AC", bytes({0x81, 0xCA}), "\uFFE2"},  // ¬ -> ￢
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::from_utf8(c.typed), c.cp932) << c.typed;
    // The CP932 form itself converts to the same bytes, and the bytes read back as it.
    EXPECT_EQ(text::from_utf8(c.shown), c.cp932) << c.shown;
    EXPECT_EQ(text::to_utf8(c.cp932), c.shown) << c.shown;
  }
  EXPECT_EQ(text::from_utf8("1\u301C2"), "1" + bytes({0x81, 0x60}) + "2");
}

TEST(Cp932, CutDoubleByteCharacterShowsAsReplacementAndCostsOnlyItself) {
  const std::string a = *text::from_utf8("あ");
  EXPECT_EQ(text::to_utf8(a.substr(0, 1)), "\uFFFD");
  EXPECT_EQ(text::to_utf8("ab" + a.substr(0, 1)), "ab\uFFFD");
  // A cut character before a line break, a space or a letter: these still show.
  EXPECT_EQ(text::to_utf8(a.substr(0, 1) + "\r\nx"), "\uFFFD\r\nx");
  EXPECT_EQ(text::to_utf8(a.substr(0, 1) + " x"), "\uFFFD x");
}

TEST(Cp932, UnstorableCharactersAreRefused) {
  EXPECT_FALSE(text::from_utf8("abc😀"));
  EXPECT_FALSE(text::from_utf8("\xFF"));  // not UTF-8 at all
  bool lost = false;
  EXPECT_EQ(text::from_utf8_lossy("a😀b", &lost), "ab");
  EXPECT_TRUE(lost);
  EXPECT_EQ(text::from_utf8_lossy("ab", &lost), "ab");
  EXPECT_FALSE(lost);
  EXPECT_EQ(text::from_utf8(""), "");
  EXPECT_EQ(text::to_utf8(""), "");
  EXPECT_THROW(text::sj("😀"), std::logic_error);
}

// Bytes that only look like a character (an overlong "/", a surrogate) are told as bytes
// that are no UTF-8, never as the character they resemble.
TEST(Cp932, WhyATextCannotBeStored) {
  struct Case {
    std::string utf8;
    const char* why;
  };
  const Case cases[] = {
      {"東京", ""},
      {"a☃b", "☃ (U+2603) は Shift-JIS で保存できません"},
      {"\xC0\xAF", "バイト C0 AF は UTF-8 ではありません"},
      {"\xE0\x80\xAF", "バイト E0 80 AF は UTF-8 ではありません"},
      {"\xED\xB0\x80", "バイト ED B0 80 は UTF-8 ではありません"},
      {"\xF4\x90\x80\x80", "バイト F4 90 80 80 は UTF-8 ではありません"},
      {"ab\xFF", "バイト FF は UTF-8 ではありません"},
      {"\xE3\x81", "バイト E3 81 は UTF-8 ではありません"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::why_unstorable(c.utf8), c.why) << c.utf8;
    EXPECT_EQ(text::from_utf8(c.utf8).has_value(), *c.why == 0) << c.utf8;
  }
}

// The table of units met answers as iconv does: every byte, every pair, and random texts
// of good and bad units mixed, cut anywhere.
TEST(Cp932, ConversionByTheTableOfUnitsIsIconvs) {
  for (int a = 0; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(text::to_utf8(one), text::to_utf8_unit_by_unit(one)) << a;
    for (int b = 0; b < 256; ++b) {
      const std::string two = one + static_cast<char>(b);
      ASSERT_EQ(text::to_utf8(two), text::to_utf8_unit_by_unit(two)) << a << " " << b;
    }
  }
  const unsigned seed = 20261221;
  std::mt19937 rng(seed);
  const std::string pieces[] = {"a", "\\", "~", " ", "\r\n", text::sj("漢字"), text::sj("ｶﾀｶﾅ"), text::sj("①㈱髙Ⅲ"),
                                "\x81", "\x85\x40", "\xFD", "\x80", "\xA0", std::string(1, '\0')};
  for (int round = 0; round < 3000; ++round) {
    std::string t;
    for (int k = static_cast<int>(rng() % 12); k > 0; --k) t += pieces[rng() % std::size(pieces)];
    t = t.substr(0, rng() % (t.size() + 1));
    ASSERT_EQ(text::to_utf8(t), text::to_utf8_unit_by_unit(t)) << "seed " << seed << " round " << round;
  }
}

}  // namespace

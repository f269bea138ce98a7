/*
 * Checks the helpers that treat Shift-JIS text as plain bytes: finding characters, cutting,
 * aligning and reading numbers, and the ShortString field of fixed capacity. Lengths and limits
 * count bytes, so a kana such as あ takes two and a half-width one takes one.
 */
#include "text/sjis.h"

#include <gtest/gtest.h>

#include "text/cp932.h"
#include "text/short_string.h"

namespace {

// Both sides of the range edges are tried: 0x7F and 0x80, 0x9F and 0xA0, 0xDF and 0xE0. The bytes
// 0xA1 to 0xDF between the ranges are half-width katakana, complete in one byte.
TEST(ShiftJisUnits, LeadBytesAreTheTwoRanges) {
  struct Case {
    unsigned char b;
    bool lead;
  };
  const Case cases[] = {
      {0x00, false}, {0x41, false}, {0x7F, false}, {0x80, true},  {0x81, true},  {0x9F, true},
      {0xA0, false}, {0xA1, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},
      {0xFF, true},
  };
  for (const Case& c : cases) EXPECT_EQ(text::is_lead_byte(c.b), c.lead) << std::hex << int(c.b);
}

TEST(ShiftJisUnits, CharLenCountsALeadByteOnlyWithAFollower) {
  const std::string a = text::sj("aあｱ");  // 'a', two bytes, one half-width byte
  // 1 + 2 + 1 bytes, so the characters start at offsets 0, 1 and 3, the ones asked for below.
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(text::char_len(a, 0), 1u);
  EXPECT_EQ(text::char_len(a, 1), 2u);
  EXPECT_EQ(text::char_len(a, 3), 1u);
  // A lead byte at the very end (a cut character) stands alone.
  EXPECT_EQ(text::char_len("x\x82", 1), 1u);
}

TEST(ShiftJisUnits, CutBytesMaySplitACharacter) {
  const std::string s = text::sj("あい");
  // Four bytes in all, so a cut at 3 keeps あ and the lead byte of い.
  EXPECT_EQ(text::cut_bytes(s, 3), s.substr(0, 3));
  EXPECT_EQ(text::cut_bytes(s, 4), s);
  EXPECT_EQ(text::cut_bytes(s, 99), s);
  EXPECT_EQ(text::cut_bytes(s, 0), "");
  EXPECT_EQ(text::cut_bytes("", 5), "");
}

TEST(ShiftJisUnits, DoubleByteDetection) {
  EXPECT_FALSE(text::has_double_byte(text::sj("ｽﾀｰﾄ abc")));
  EXPECT_TRUE(text::has_double_byte(text::sj("abcあ")));
  EXPECT_TRUE(text::has_double_byte("\x82"));  // even a cut one
  EXPECT_FALSE(text::has_double_byte(""));
}

TEST(Numbers, RightAlignedPadsButNeverCuts) {
  EXPECT_EQ(text::right_aligned(10, 6), "    10");
  EXPECT_EQ(text::right_aligned(7, 4), "   7");
  EXPECT_EQ(text::right_aligned(0, 1), "0");
  EXPECT_EQ(text::right_aligned(1234, 4), "1234");
  EXPECT_EQ(text::right_aligned(12345, 4), "12345");
  // The minus sign counts towards the width: "-5" is two characters, so two spaces fill it to 4.
  EXPECT_EQ(text::right_aligned(-5, 4), "  -5");
}

// Only spaces are skipped, so a tab or a minus sign before the digits gives 0. Reading stops at
// the first byte that is no digit: "12 3" is 12.
TEST(Numbers, LeadingNumberTakesDigitsAfterLeadingSpaces) {
  struct Case {
    const char* s;
    long long v;
  };
  const Case cases[] = {
      {"  32", 32}, {"1024", 1024}, {" 1x ", 1}, {"12 3", 12}, {"    ", 0}, {"", 0},
      {"abc", 0},   {"-5", 0},      {"\t7", 0},  {"0", 0},     {"0042", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(text::leading_number(c.s), c.v) << '"' << c.s << '"';
  // An absurdly long run of digits does not overflow into a negative number.
  EXPECT_GT(text::leading_number(std::string(40, '9')), 0);
}

TEST(ShortStringField, AssignKeepsTheBytesAfterTheText) {
  text::ShortString<10> s;
  // The field is filled with X first, so that a byte assign writes beyond the text would show.
  // Even the empty text leaves the old "ab" in place and changes the length alone.
  s.bytes.fill('X');
  s.length = 10;
  s.assign("ab");
  EXPECT_EQ(s.length, 2);
  EXPECT_EQ(s.view(), "ab");
  EXPECT_EQ(std::string(s.bytes.data(), 10), "abXXXXXXXX");
  s.assign("");
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(std::string(s.bytes.data(), 10), "abXXXXXXXX");
}

TEST(ShortStringField, AssignCutsToTheCapacityByBytes) {
  text::ShortString<6> s;
  const std::string long_text = text::sj("あいう") + "z";  // 7 bytes
  // Three kana make 6 bytes, so the cut drops just the "z". The seven half-width letters below are
  // 7 bytes and lose their last one.
  s.assign(long_text);
  EXPECT_EQ(s.length, 6);
  EXPECT_EQ(s.str(), long_text.substr(0, 6));
  s.assign(text::sj("ｱｲｳｴｵｶｷ"));  // half-width: one byte each
  EXPECT_EQ(s.str(), text::sj("ｱｲｳｴｵｶ"));
}

TEST(ShortStringField, BlankIsFullLengthSpacesAndDamagedLengthReadsAsFull) {
  text::ShortString<10> s;
  s.assign_blank();
  EXPECT_EQ(s.length, 10);
  EXPECT_EQ(s.str(), std::string(10, ' '));
  s.length = 200;  // beyond the capacity, as in a damaged record
  // view() limits the stored length to the capacity, so 200 gives 10 bytes and nothing past the
  // array is read.
  EXPECT_EQ(s.view().size(), 10u);
}

}  // namespace

#include "search/fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/seeded_random.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace {

using search::fuzzy_contains;
using text::sj;

struct CompareCase {
  const char* text;
  const char* keyword;
  int aimai;
  bool found;
};

// Keyword and text as typed; wide_key taken from the keyword as a walk would.
bool search_with(const CompareCase& c) {
  const std::string keyword = sj(c.keyword);
  const int wide_key = search::compute_wide_key(c.aimai, keyword, "", "");
  return fuzzy_contains(sj(c.text), keyword, c.aimai, wide_key);
}

TEST(FuzzyContains, CaseAndFolding) {
  const CompareCase cases[] = {
      {"TOKYO", "tokyo", 0, true},
      {"in Tokyo now", "tokyo", 0, true},
      {"ＴＯＫＹＯ", "tokyo", 0, false},
      {"ＴＯＫＹＯ", "tokyo", 1, true},
      {"ｔｏｋｙｏ", "tokyo", 1, true},
      {"ａ　ｂ", "a b", 1, true},
      {"カメラ", "ｶﾒﾗ", 1, true},
      {"カメラ", "ｶﾒﾗ", 0, false},
      {"ガイド", "ｶﾞｲﾄﾞ", 1, true},
      {"パン", "ﾊﾟﾝ", 1, true},
      {"ヲー", "ｦｰ", 1, true},
      {"ｶﾒﾗ", "カメラ", 1, false},  // the keyword is never folded
      {"カメラ", "カメラ", 1, true},
      {"カナ漢字", "ｶﾅ", 1, true},
      {"かな", "ｶﾅ", 1, false},  // hiragana stay
      {"１２３", "123", 1, false},
      {"１２３", "１２３", 1, true},
      {"123", "１２３", 1, false},
      {"abc", "abcd", 0, false},
      {"", "a", 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(search_with(c), c.found) << c.text << " / " << c.keyword << " aimai " << c.aimai;
}

TEST(FuzzyContains, OneByteKeywordMatchesSecondBytesLongerOnlyAtCharacterStarts) {
  // ア is 83 41: its second byte is "A".
  EXPECT_TRUE(fuzzy_contains(sj("ア"), "A", 0, 0));
  EXPECT_TRUE(fuzzy_contains(sj("ア"), "a", 0, 0));
  EXPECT_FALSE(fuzzy_contains(sj("ア"), "A", 1, 0));  // folded to ｱ first
  EXPECT_FALSE(fuzzy_contains(sj("アB"), "AB", 0, 0));
  EXPECT_TRUE(fuzzy_contains(sj("xAB"), "ab", 0, 0));
  // ヂ is 83 61: a second byte is not a letter, so it is not upper-cased.
  EXPECT_FALSE(fuzzy_contains(sj("ヂ"), "a", 0, 0));
  EXPECT_TRUE(fuzzy_contains(sj("ヂ"), sj("ヂ"), 0, 0));
  // 漢 is 8A BF; "字" 8E 9A: the keyword 8A BF 8E must start at a character.
  const std::string kanji = sj("漢字");
  EXPECT_TRUE(fuzzy_contains(sj("x漢字"), kanji.substr(0, 3), 0, 0));
  EXPECT_FALSE(fuzzy_contains(sj("x漢字"), kanji.substr(1, 2), 0, 0));
  EXPECT_FALSE(fuzzy_contains("abc", "", 0, 0));
}

TEST(FuzzyContains, DoubleByteSearchTextTurnsFoldingOffForTheWalk) {
  EXPECT_EQ(search::compute_wide_key(1, "ab", "", sj("x漢")), 1);
  EXPECT_EQ(search::compute_wide_key(1, "ab", sj("ｶﾒﾗ"), "x"), 0);  // half-width kana are single bytes
  EXPECT_EQ(search::compute_wide_key(0, sj("漢"), "", ""), 0);
  EXPECT_TRUE(fuzzy_contains(sj("ＡＢ"), "ab", 1, 0));
  EXPECT_FALSE(fuzzy_contains(sj("ＡＢ"), "ab", 1, 1));
}

TEST(FoldTables, PairTheLiteralsByPosition) {
  search::fill_fold_tables();
  const auto& t = search::fold_tables();
  EXPECT_EQ(t.wide_letters.size(), 106u);
  EXPECT_EQ(t.narrow_letters, " ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(t.wide_kana.size(), 112u);
  ASSERT_EQ(t.narrow_kana.size(), 56u);
  for (std::size_t j = 0; j < 56; ++j) EXPECT_EQ(static_cast<unsigned char>(t.narrow_kana[j]), 0xA6 + j);
  EXPECT_EQ(t.wide_voiced.size(), 50u);
  EXPECT_EQ(t.narrow_voiced.size(), 50u);
  const auto fold_of = [&](const char* wide) {
    const std::string w = sj(wide);
    const std::uint16_t f =
        t.fold[static_cast<std::uint16_t>(static_cast<unsigned char>(w[0]) << 8 | static_cast<unsigned char>(w[1]))];
    std::string out;
    if (f & 0xFF) out += static_cast<char>(f & 0xFF);
    if (f >> 8) out += static_cast<char>(f >> 8);
    return out;
  };
  EXPECT_EQ(fold_of("ヲ"), sj("ｦ"));
  EXPECT_EQ(fold_of("ン"), sj("ﾝ"));
  EXPECT_EQ(fold_of("ー"), sj("ｰ"));
  EXPECT_EQ(fold_of("　"), " ");
  EXPECT_EQ(fold_of("Ｚ"), "Z");
  EXPECT_EQ(fold_of("ａ"), "A");
  EXPECT_EQ(fold_of("ｚ"), "Z");
  EXPECT_EQ(fold_of("ポ"), sj("ﾎﾟ"));
  EXPECT_EQ(fold_of("ヴ"), "");
  EXPECT_EQ(fold_of("あ"), "");
  EXPECT_EQ(fold_of("１"), "");
}

// The compare walked literally: fold by looking the character up in the three tables,
// upper-case by characters, then try every start position.
std::string slow_fold(std::string_view s) {
  const auto& t = search::fold_tables();
  const auto find = [](const std::string& table, std::string_view ch) -> std::ptrdiff_t {
    for (std::size_t i = 0; i + 1 < table.size(); i += 2)
      if (table.compare(i, 2, ch) == 0) return static_cast<std::ptrdiff_t>(i / 2);
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = text::char_len(s, i);
    const std::string_view ch = s.substr(i, len);
    i += len;
    std::ptrdiff_t j;
    if (len == 1) {
      out += ch;
    } else if ((j = find(t.wide_kana, ch)) >= 0) {
      out += t.narrow_kana[static_cast<std::size_t>(j)];
    } else if ((j = find(t.wide_letters, ch)) >= 0) {
      out += t.narrow_letters[static_cast<std::size_t>(j < 27 ? j : j - 26)];
    } else if ((j = find(t.wide_voiced, ch)) >= 0) {
      out += t.narrow_voiced.substr(static_cast<std::size_t>(2 * j), 2);
    } else {
      out += ch;
    }
  }
  return out.substr(0, 175);
}

std::string slow_upper(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = text::char_len(s, i);
    if (len == 1 && s[i] >= 'a' && s[i] <= 'z')
      out += static_cast<char>(s[i] - 0x20);
    else
      out += s.substr(i, len);
    i += len;
  }
  return out.substr(0, 175);
}

bool slow_contains(std::string_view text, std::string_view keyword, int aimai, int wide_key) {
  std::string t(text);
  if (aimai == 1 && wide_key == 0) t = slow_fold(t);
  const std::string r = slow_upper(t);
  const std::string s = slow_upper(keyword);
  const std::size_t n = s.size();
  if (n == 0) return false;
  for (std::size_t p = 0; p + n <= r.size();) {
    if (r.compare(p, n, s) == 0) return true;
    p += (n > 1 && text::is_lead_byte(static_cast<unsigned char>(r[p]))) ? 2 : 1;
  }
  return false;
}

TEST(FuzzyContains, AgreesWithTheLiteralWalkOnMixedText) {
  const std::vector<std::string> pieces = {
      "a",
      "A",
      "t",
      "o",
      "T",
      " ",
      "1",
      "@",
      "xyz abc def ",
      sj("ｱ"),
      sj("ｶ"),
      sj("ﾞ"),
      sj("ﾟ"),
      sj("ア"),
      sj("カ"),
      sj("ガ"),
      sj("ヂ"),
      sj("ａ"),
      sj("Ａ"),
      sj("　"),
      sj("ー"),
      sj("漢"),
      sj("か"),
      sj("ポ"),
      sj("ﾎ"),
      sj("ヲ"),
      sj("Ｔ"),
      sj("ｔ"),
      sj("字"),
      sj("ｶﾒﾗ"),
      sj("カメラ"),
      "tokyo TOKYO ",
      // Second bytes that are letters (三 8E 4F, 不 95 73) or lead bytes (メ 83 81).
      sj("三"),
      sj("不"),
      sj("メ"),
      sj("ｚ"),
      sj("Ｚ"),
      "Zz",
      sj("ｵ"),
  };
  testing_support::SeededRandom rng(20240611);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    const std::size_t parts = pick(round % 10 == 0 ? 90 : 25);
    for (std::size_t i = 0; i < parts; ++i) t += pieces[pick(pieces.size())];
    if (pick(8) == 0 && !t.empty()) t.pop_back();  // a cut character at the end
    std::string k;
    if (!t.empty() && pick(2) == 0) {
      const std::size_t at = pick(t.size());
      k = t.substr(at, 1 + pick(6));  // any bytes of the text, second bytes included
    } else {
      for (std::size_t i = 0, n = 1 + pick(3); i < n; ++i) k += pieces[pick(pieces.size())];
    }
    for (int aimai = 0; aimai <= 1; ++aimai) {
      for (int wide_key = 0; wide_key <= 1; ++wide_key) {
        const bool expected = slow_contains(t, k, aimai, wide_key);
        found += expected;
        ASSERT_EQ(fuzzy_contains(t, k, aimai, wide_key), expected)
            << "text " << text::to_utf8(t) << " keyword " << text::to_utf8(k) << " aimai " << aimai << " wide "
            << wide_key;
      }
    }
  }
  EXPECT_GT(found, 10000);  // both answers are well represented
}

}  // namespace

namespace {

TEST(Keyword, TwoThreadsShareOneConstKeyword) {
  // Texts that each lack a different byte of the keyword, so that every byte of it is
  // the one that rules some text out: a keyword that changed as it looked would be
  // written to by both threads at once (ThreadSanitizer sees that in scripts/tsan.sh).
  const search::Keyword keyword("ZEBRA");
  std::vector<std::string> texts;
  for (const char* t : {"zebr", "ebra", "zbra", "zera", "zeba", "zebra", "ｚｅｂｒａ", "Z e b r a", "ZEBRA!"}) {
    texts.push_back(text::sj(t));
  }
  std::vector<int> expected;
  for (const std::string& t : texts) expected.push_back(search::CompareText(t, true).contains(keyword));
  ASSERT_EQ(std::count(expected.begin(), expected.end(), 1), 3);

  const auto search_all = [&](std::vector<int>& found) {
    for (int round = 0; round < 2000; ++round) {
      for (std::size_t i = 0; i < texts.size(); ++i) found[i] += search::CompareText(texts[i], true).contains(keyword);
    }
  };
  std::vector<int> first(texts.size()), second(texts.size());
  std::thread other(search_all, std::ref(second));
  search_all(first);
  other.join();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(first[i], 2000 * expected[i]) << texts[i];
    EXPECT_EQ(second[i], 2000 * expected[i]) << texts[i];
  }
}

}  // namespace

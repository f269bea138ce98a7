// The one keyword compare of the search and the record display, and the fold tables
// of the option "Aimai(&A)", which fold full-width letters and katakana to half-width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace search {

// Longest text the compare looks at (a card's body).
constexpr std::size_t kCompareBytes = 175;

struct FoldTables {
  // The six tables as the program spells them (Shift-JIS).
  std::string wide_letters, narrow_letters;
  std::string wide_kana, narrow_kana;
  std::string wide_voiced, narrow_voiced;
  // Every double-byte character (lead byte << 8 | second byte) to its fold: the first
  // byte in the low half, the second (a voicing mark) in the high half or 0; 0 when
  // the character does not fold. Built from the six tables.
  std::array<std::uint16_t, 65536> fold{};
};

// Builds the tables from their literals; done at start-up, again is harmless.
void fill_fold_tables();
// The tables (built on first use if start-up has not built them yet).
const FoldTables& fold_tables();

// wide_key: 0, or 1 when aimai and any of the three search texts holds a double-byte
// character; such a keyword turns folding off for the whole walk.
int compute_wide_key(int aimai, std::string_view k1, std::string_view k2, std::string_view n);

// A keyword made ready once for many compares: single-byte a..z upper-cased, cut to
// 175 bytes.
class Keyword {
 public:
  Keyword() = default;
  explicit Keyword(std::string_view keyword);

  std::string_view view() const { return {bytes_.data(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  friend class CompareText;
  std::array<char, kCompareBytes> bytes_{};
  std::size_t size_ = 0;
  bool has_upper_ = false;  // a byte 'A'..'Z' anywhere (a letter or a second byte)
};

// A record's text made ready once for several keywords. The working copy (folded when
// `fold`, then upper-cased, cut to 175 bytes) is built only when a keyword needs it.
class CompareText {
 public:
  CompareText(std::string_view text, bool fold) : text_(text), fold_(fold) {}
  CompareText(const CompareText&) = delete;
  CompareText& operator=(const CompareText&) = delete;

  bool contains(const Keyword& keyword);

 private:
  void prepare();

  std::string_view text_;  // whole: folding may pull bytes from beyond 175 into the copy
  bool fold_;
  bool prepared_ = false;
  bool has_double_ = false;  // the working copy holds a double-byte character
  std::size_t size_ = 0;
  char work_[kCompareBytes];  // only the first size_ bytes are ever read
};

// The one keyword compare: does `text` contain `keyword`? Folding applies only when
// aimai is 1 and wide_key is 0. A keyword of one byte is found at any byte, the second
// byte of a double-byte character included; a longer one only at character starts.
// An empty keyword is never found.
bool fuzzy_contains(std::string_view text, std::string_view keyword, int aimai, int wide_key);

}  // namespace search

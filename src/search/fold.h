// The one keyword compare of the search and the record display, and the fold tables
// of the option "Aimai(&A)", which fold full-width letters and katakana to half-width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  // For each byte, the double-byte characters whose fold holds it.
  std::array<std::vector<std::uint16_t>, 256> folded_from;
};

// The tables, built once from their literals on first use (safe from any thread) and
// never changed after.
const FoldTables& fold_tables();
// Builds the tables now, at start-up, so that the first search does not wait for them.
void fill_fold_tables();

// wide_key: 0, or 1 when aimai and any of the three search texts holds a double-byte
// character; such a keyword turns folding off for the whole walk.
int compute_wide_key(int aimai, std::string_view k1, std::string_view k2, std::string_view n);

// A keyword made ready once for many compares: single-byte a..z upper-cased, cut to
// 175 bytes, with what the searches below need to find it quickly.
class Keyword {
 public:
  Keyword() = default;
  explicit Keyword(std::string_view keyword);

  std::string_view view() const { return {bytes_.data(), size_}; }
  // False when `text` surely does not hold the keyword unfolded: its rarest byte (in
  // either case for a letter) stands nowhere that byte could. Most texts fail this
  // quick look, and need no closer one.
  bool may_stand_in(std::string_view text) const;
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  friend class CompareText;
  friend bool contains_unfolded(std::string_view text, const Keyword& keyword);
  std::array<char, kCompareBytes> bytes_{};
  std::size_t size_ = 0;
  // The byte looked for first: a rare one, at anchor_; when it is a single-byte letter,
  // the text may hold it in either case.
  std::size_t anchor_ = 0;
  bool anchor_either_case_ = false;
  bool single_bytes_only_ = true;  // no lead byte: folding can be ruled out cheaply
  // Its distinct bytes, those with the fewest origins in a folded text first. Set when
  // the keyword is made and never changed after: threads may share one keyword.
  std::array<unsigned char, kCompareBytes> probes_{};
  std::size_t probe_count_ = 0;
};

// A record's text, searched for several keywords. Without folding the search runs on
// the text itself; with folding a working copy (folded, cut to 175 bytes, upper-cased)
// is built only when the text holds everything the keyword could be folded from.
class CompareText {
 public:
  CompareText(std::string_view text, bool fold) : text_(text), fold_(fold) {}
  CompareText(const CompareText&) = delete;
  CompareText& operator=(const CompareText&) = delete;

  bool contains(const Keyword& keyword);

 private:
  bool may_hold_folded(const Keyword& keyword) const;
  void prepare();
  bool copy_contains(const Keyword& keyword) const;

  std::string_view text_;  // whole: folding may pull bytes from beyond 175 into the copy
  bool fold_;
  bool prepared_ = false;
  bool has_double_ = false;  // the working copy holds a double-byte character
  std::size_t size_ = 0;
  char work_[kCompareBytes];  // only the first size_ bytes are ever read
};

// The text as the compare searches it: folded when `fold`, cut to 175 bytes, its
// single-byte a..z upper-cased. A keyword of two or more bytes is found only where its
// bytes (Keyword::view) stand in this copy. Writes at most 175 bytes to `out` and
// answers how many; `has_double` learns whether a double-byte character is kept.
std::size_t compare_copy(std::string_view text, bool fold, char* out, bool* has_double = nullptr);

// Does `text` contain `keyword`, without folding? As CompareText finds it, without the
// object: a walk that does not fold needs nothing made for each record.
bool contains_unfolded(std::string_view text, const Keyword& keyword);

// The one keyword compare: does `text` contain `keyword`? Folding applies only when
// aimai is 1 and wide_key is 0. A keyword of one byte is found at any byte, the second
// byte of a double-byte character included; a longer one only at character starts.
// An empty keyword is never found.
bool fuzzy_contains(std::string_view text, std::string_view keyword, int aimai, int wide_key);

}  // namespace search

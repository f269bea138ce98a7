#include "search/fold.h"

#include <cstring>

#include "text/cp932.h"
#include "text/sjis.h"

namespace search {
namespace {

bool tables_built = false;

FoldTables& table_storage() {
  static FoldTables tables;
  return tables;
}

constexpr std::uint16_t code_of(unsigned char lead, unsigned char second) {
  return static_cast<std::uint16_t>(lead << 8 | second);
}

// Pairs the j-th double-byte character of `wide` with fold(j). A character already
// paired by an earlier table keeps its fold, as the lookup takes the first table.
template <typename FoldOf>
void pair_table(FoldTables& t, const std::string& wide, FoldOf fold_of) {
  for (std::size_t i = 0, j = 0; i + 1 < wide.size(); i += 2, ++j) {
    std::uint16_t& slot =
        t.fold[code_of(static_cast<unsigned char>(wide[i]), static_cast<unsigned char>(wide[i + 1]))];
    if (slot == 0) slot = fold_of(j);
  }
}

std::uint16_t one_byte(char c) { return static_cast<unsigned char>(c); }
std::uint16_t two_bytes(char a, char b) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(a) | static_cast<unsigned char>(b) << 8);
}

constexpr std::array<unsigned char, 256> make_upper() {
  std::array<unsigned char, 256> u{};
  for (int b = 0; b < 256; ++b) u[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
  return u;
}
constexpr std::array<unsigned char, 256> kUpper = make_upper();

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight single-byte characters below 0x80 at once: a..z to A..Z. No byte carries into
// its neighbour, since every byte is below 0x80 and the sums stay below 0x100.
inline std::uint64_t upper8(std::uint64_t w) {
  const std::uint64_t at_least_a = w + (0x80 - 'a') * kOnes;
  const std::uint64_t above_z = w + (0x80 - 'z' - 1) * kOnes;
  const std::uint64_t lower = (at_least_a ^ above_z) & kHighBits;
  return w - (lower >> 2);
}

}  // namespace

void fill_fold_tables() {
  if (tables_built) return;
  FoldTables& t = table_storage();
  t = FoldTables{};
  t.wide_letters = text::sj(
      "　ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ");
  t.narrow_letters = text::sj(" ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  t.wide_kana = text::sj(
      "ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン");
  t.narrow_kana = text::sj("ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ");
  t.wide_voiced = text::sj("ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ");
  t.narrow_voiced = text::sj("ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ");

  // Looked up in this order: katakana, letters, voiced katakana.
  pair_table(t, t.wide_kana, [&](std::size_t j) { return one_byte(t.narrow_kana[j]); });
  const std::size_t letters = t.narrow_letters.size();  // the space and A..Z
  pair_table(t, t.wide_letters,
             [&](std::size_t j) { return one_byte(t.narrow_letters[j < letters ? j : j - (letters - 1)]); });
  pair_table(t, t.wide_voiced,
             [&](std::size_t j) { return two_bytes(t.narrow_voiced[2 * j], t.narrow_voiced[2 * j + 1]); });
  tables_built = true;
}

const FoldTables& fold_tables() {
  if (!tables_built) fill_fold_tables();
  return table_storage();
}

int compute_wide_key(int aimai, std::string_view k1, std::string_view k2, std::string_view n) {
  if (aimai != 1) return 0;
  return text::has_double_byte(k1) || text::has_double_byte(k2) || text::has_double_byte(n) ? 1 : 0;
}

Keyword::Keyword(std::string_view keyword) {
  const std::size_t n = keyword.size() < kCompareBytes ? keyword.size() : kCompareBytes;
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(keyword[i]);
    if (text::is_lead_byte(b) && i + 1 < n) {
      bytes_[i] = keyword[i];
      bytes_[i + 1] = keyword[i + 1];
      i += 2;
    } else {
      bytes_[i] = static_cast<char>(kUpper[b]);
      ++i;
    }
  }
  size_ = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes_[i] >= 'A' && bytes_[i] <= 'Z') has_upper_ = true;
  }
}

// The working copy: folded (when asked) and cut to 175 bytes, then upper-cased.
// Neither step changes the character starts of what it keeps, so both are done in one
// pass: a fold yields single-byte characters only, and upper-casing touches only them.
void CompareText::prepare() {
  prepared_ = true;
  const auto* t = reinterpret_cast<const unsigned char*>(text_.data());
  std::size_t len = text_.size();
  if (!fold_ && len > kCompareBytes) len = kCompareBytes;
  const std::uint16_t* folds = fold_ ? fold_tables().fold.data() : nullptr;
  std::size_t i = 0;
  std::size_t m = 0;
  while (i < len && m < kCompareBytes) {
    const unsigned char b = t[i];
    if (b < 0x80) {
      std::uint64_t w;
      if (i + 8 <= len && m + 8 <= kCompareBytes) {
        std::memcpy(&w, t + i, 8);
        if ((w & kHighBits) == 0) {
          w = upper8(w);
          std::memcpy(work_ + m, &w, 8);
          i += 8;
          m += 8;
          continue;
        }
      }
      work_[m++] = static_cast<char>(kUpper[b]);
      ++i;
      continue;
    }
    if (!text::is_lead_byte(b) || i + 1 == len) {  // half-width katakana, or a cut character
      work_[m++] = static_cast<char>(b);
      ++i;
      continue;
    }
    const unsigned char second = t[i + 1];
    i += 2;
    if (folds) {
      if (const std::uint16_t f = folds[code_of(b, second)]) {
        work_[m++] = static_cast<char>(f & 0xFF);
        if ((f >> 8) && m < kCompareBytes) work_[m++] = static_cast<char>(f >> 8);
        continue;
      }
    }
    work_[m++] = static_cast<char>(b);
    if (m < kCompareBytes) {
      work_[m++] = static_cast<char>(second);
      has_double_ = true;
    }
  }
  size_ = m;
}

bool CompareText::contains(const Keyword& keyword) {
  const std::size_t n = keyword.size_;
  if (n == 0) return false;
  const char* s = keyword.bytes_.data();
  if (!fold_ && !prepared_) {
    // Without folding the working copy differs from the text only in letters made
    // upper-case, so a keyword without an upper-case byte must stand in the text as it is.
    const std::size_t len = text_.size() < kCompareBytes ? text_.size() : kCompareBytes;
    if (n > len) return false;
    if (!keyword.has_upper_) {
      if (!memmem(text_.data(), len, s, n)) return false;
    } else if (!std::memchr(text_.data(), s[0], len) &&
               !(s[0] >= 'A' && s[0] <= 'Z' && std::memchr(text_.data(), s[0] + 0x20, len))) {
      return false;
    }
  }
  if (!prepared_) prepare();
  if (n > size_) return false;
  if (n == 1) return std::memchr(work_, s[0], size_) != nullptr;
  if (!has_double_) return memmem(work_, size_, s, n) != nullptr;
  // A keyword of two or more bytes counts only where a character starts.
  std::size_t start = 0;  // a character start at or before the next candidate
  for (std::size_t from = 0; from + n <= size_;) {
    const void* hit = memmem(work_ + from, size_ - from, s, n);
    if (!hit) return false;
    const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - work_);
    while (start < p) start += text::is_lead_byte(static_cast<unsigned char>(work_[start])) ? 2 : 1;
    if (start == p) return true;
    from = p + 1;
  }
  return false;
}

bool fuzzy_contains(std::string_view text, std::string_view keyword, int aimai, int wide_key) {
  CompareText t(text, aimai == 1 && wide_key == 0);
  return t.contains(Keyword(keyword));
}

}  // namespace search

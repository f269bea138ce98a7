#include "search/fold.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "search/byte_rarity.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace search {
namespace {

constexpr std::uint16_t code_of(unsigned char lead, unsigned char second) {
  return static_cast<std::uint16_t>(lead << 8 | second);
}

// Pairs the j-th double-byte character of `wide` with fold(j). A character already
// paired by an earlier table keeps its fold, as the lookup takes the first table.
template <typename FoldOf>
void pair_table(FoldTables& t, const std::string& wide, FoldOf fold_of) {
  for (std::size_t i = 0, j = 0; i + 1 < wide.size(); i += 2, ++j) {
    std::uint16_t& slot = t.fold[code_of(static_cast<unsigned char>(wide[i]), static_cast<unsigned char>(wide[i + 1]))];
    if (slot == 0) slot = fold_of(j);
  }
}

std::uint16_t one_byte(char c) { return static_cast<unsigned char>(c); }
std::uint16_t two_bytes(char a, char b) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(a) | static_cast<unsigned char>(b) << 8);
}

constexpr std::array<unsigned char, 256> make_upper() {
  std::array<unsigned char, 256> u{};
  for (int b = 0; b < 256; ++b)
    u[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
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


constexpr bool is_upper_letter(unsigned char b) { return b >= 'A' && b <= 'Z'; }

// True when position p of t starts a character. Going back from p over lead-range
// bytes reaches a character start (the text's start, or the byte after one that can
// only end a character); from there those bytes pair up.
inline bool at_char_start(const unsigned char* t, std::size_t p) {
  std::size_t k = p;
  while (k > 0 && text::is_lead_byte(t[k - 1])) --k;
  return (p - k) % 2 == 0;
}

// Calls visit(q) for every q in [from, to) with t[q] == b, until visit answers true.
template <typename Visit>
bool each_byte(const unsigned char* t, std::size_t from, std::size_t to, unsigned char b, Visit visit) {
  while (from < to) {
    const void* hit = std::memchr(t + from, b, to - from);
    if (!hit) return false;
    const auto q = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - t);
    if (visit(q)) return true;
    from = q + 1;
  }
  return false;
}

// The same for a letter in either case: every q with t[q] == lower or t[q] == lower - 0x20,
// `lower` being one of a..z, found in one pass instead of one for each case. Setting
// bit 0x20 turns A..Z into a..z and leaves a..z as they are; no other byte becomes a
// lower-case letter by it.
template <typename Visit>
bool each_letter(const unsigned char* t, std::size_t from, std::size_t to, unsigned char lower, Visit visit) {
#ifdef __SSE2__
  const __m128i bit = _mm_set1_epi8(0x20);
  const __m128i want = _mm_set1_epi8(static_cast<char>(lower));
  // The 16 bytes at `first`, those before `from` left out.
  const auto block = [&](std::size_t first, unsigned skip) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + first));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, bit), want)));
    for (mask &= ~0u << skip; mask; mask &= mask - 1) {
      if (visit(first + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
    }
    return false;
  };
  for (; from + 16 <= to; from += 16) {
    if (block(from, 0)) return true;
  }
  if (from == to) return false;
  // The rest within the 16 bytes that end the range, none read beyond it: the text may
  // end at the end of the file's last page.
  if (to >= 16) return block(to - 16, static_cast<unsigned>(from - (to - 16)));
#endif
  for (; from < to; ++from) {
    if ((t[from] | 0x20) == lower && visit(from)) return true;
  }
  return false;
}

// The tables from their literals.
void build_fold_tables(FoldTables& t) {
  t.wide_letters = text::sj(
      "　ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ");
  t.narrow_letters = text::sj(" ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  t.wide_kana = text::sj(
      "ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワ"
      "ン");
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
  for (std::size_t code = 0; code < t.fold.size(); ++code) {
    if (const std::uint16_t f = t.fold[code]) {
      t.folded_from[f & 0xFF].push_back(static_cast<std::uint16_t>(code));
      if (f >> 8) t.folded_from[f >> 8].push_back(static_cast<std::uint16_t>(code));
    }
  }
}

}  // namespace

const FoldTables& fold_tables() {
  // Built once, by whichever thread asks first; the others wait for it and then only read.
  static const FoldTables* const tables = [] {
    static FoldTables built;  // not on a stack: it is large
    build_fold_tables(built);
    return &built;
  }();
  return *tables;
}

void fill_fold_tables() { fold_tables(); }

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

  // The anchor: the rarest byte, a letter counting by its rarer case and a little less
  // since both cases are looked for.
  int best = -100;
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(bytes_[i]);
    const std::size_t len = (text::is_lead_byte(b) && i + 1 < n) ? 2 : 1;
    for (std::size_t k = i; k < i + len; ++k) {
      const auto c = static_cast<unsigned char>(bytes_[k]);
      const bool either = len == 1 && is_upper_letter(c);
      const int score = either ? kByteRarity[c + 0x20u] - 1 : kByteRarity[c];
      if (score >= best) {
        best = score;
        anchor_ = k;
        anchor_either_case_ = either;
      }
    }
    if (text::is_lead_byte(b)) single_bytes_only_ = false;
    i += len;
  }

  if (single_bytes_only_) {
    const FoldTables& tables = fold_tables();
    std::array<bool, 256> seen{};
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(bytes_[i]);
      if (!seen[b]) probes_[probe_count_++] = b;
      seen[b] = true;
    }
    const auto origins = [&](unsigned char b) { return tables.folded_from[b].size() + (is_upper_letter(b) ? 2 : 1); };
    std::stable_sort(probes_.begin(), probes_.begin() + static_cast<std::ptrdiff_t>(probe_count_),
                     [&](unsigned char a, unsigned char b) { return origins(a) < origins(b); });
  }
}

// The working copy: folded (when asked) and cut to 175 bytes, then upper-cased. Neither
// step changes the character starts of what it keeps, so both are done in one pass: a
// fold yields single-byte characters only, and upper-casing touches only them.
std::size_t compare_copy(std::string_view text, bool fold, char* out, bool* has_double) {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t len = text.size();
  const std::uint16_t* folds = fold_tables().fold.data();
  bool doubles = false;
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
          std::memcpy(out + m, &w, 8);
          i += 8;
          m += 8;
          continue;
        }
      }
      out[m++] = static_cast<char>(kUpper[b]);
      ++i;
      continue;
    }
    if (!text::is_lead_byte(b) || i + 1 == len) {  // half-width katakana, or a cut character
      out[m++] = static_cast<char>(b);
      ++i;
      continue;
    }
    const unsigned char second = t[i + 1];
    i += 2;
    if (const std::uint16_t f = fold ? folds[code_of(b, second)] : 0) {
      out[m++] = static_cast<char>(f & 0xFF);
      if ((f >> 8) && m < kCompareBytes) out[m++] = static_cast<char>(f >> 8);
      continue;
    }
    out[m++] = static_cast<char>(b);
    if (m < kCompareBytes) {
      out[m++] = static_cast<char>(second);
      doubles = true;
    }
  }
  if (has_double) *has_double = doubles;
  return m;
}

void CompareText::prepare() {
  prepared_ = true;
  size_ = compare_copy(text_, true, work_, &has_double_);
}

bool Keyword::may_stand_in(std::string_view text) const {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t len = text.size() < kCompareBytes ? text.size() : kCompareBytes;
  if (size_ == 0 || size_ > len) return false;
  const std::size_t to = len - size_ + anchor_ + 1;  // one past the last place the anchor can stand
  const auto b = static_cast<unsigned char>(bytes_[anchor_]);
  if (anchor_either_case_) {
    return each_letter(t, anchor_, to, static_cast<unsigned char>(b + 0x20), [](std::size_t) { return true; });
  }
  return std::memchr(t + anchor_, b, to - anchor_) != nullptr;
}

bool CompareText::contains(const Keyword& keyword) {
  if (keyword.size_ == 0) return false;
  if (!fold_) return contains_unfolded(text_, keyword);
  if (!prepared_) {
    if (keyword.single_bytes_only_ && !may_hold_folded(keyword)) return false;
    prepare();
  }
  return copy_contains(keyword);
}

// Without folding, the working copy would be the text with its single-byte a..z
// upper-cased. So each keyword byte stands in the text as it is, except a single-byte
// letter, which may stand there in lower case; the search checks candidates against
// the text's own characters instead of building the copy.
bool contains_unfolded(std::string_view text, const Keyword& keyword) {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t len = text.size() < kCompareBytes ? text.size() : kCompareBytes;
  const auto* s = reinterpret_cast<const unsigned char*>(keyword.bytes_.data());
  const std::size_t n = keyword.size_;
  if (n > len) return false;

  if (n == 1) {
    // Found at any byte, second bytes included; a lower-case letter only as a character.
    if (std::memchr(t, s[0], len)) return true;
    if (!is_upper_letter(s[0])) return false;
    return each_byte(t, 0, len, static_cast<unsigned char>(s[0] + 0x20),
                     [&](std::size_t q) { return at_char_start(t, q); });
  }

  const auto matches_at = [&](std::size_t p) {
    for (std::size_t j = 0; j < n;) {
      const unsigned char b = t[p + j];
      if (text::is_lead_byte(b) && p + j + 1 < len) {
        if (b != s[j] || (j + 1 < n && t[p + j + 1] != s[j + 1])) return false;
        j += 2;
      } else {
        if (kUpper[b] != s[j]) return false;
        ++j;
      }
    }
    return at_char_start(t, p);
  };
  const std::size_t j = keyword.anchor_;
  const auto from_anchor = [&](std::size_t q) { return matches_at(q - j); };
  const std::size_t first = j;
  const std::size_t last = len - n + j + 1;  // one past the last place the anchor can stand
  if (keyword.anchor_either_case_)
    return each_letter(t, first, last, static_cast<unsigned char>(s[j] + 0x20), from_anchor);
  return each_byte(t, first, last, s[j], from_anchor);
}

namespace {

using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Signed16 = signed char __attribute__((vector_size(16)));
constexpr std::size_t kBlock = 16;

Bytes16 all_bytes(unsigned char b) {
  Bytes16 v;
  std::memset(&v, b, sizeof v);
  return v;
}

Bytes16 block_at(const unsigned char* buf, std::size_t at) {
  Bytes16 v;
  std::memcpy(&v, buf + at, kBlock);
  return v;
}

// 0x80..0x9F and 0xE0..0xFF, compared as signed bytes: -128..-97 and -32..-1.
auto lead_range(Bytes16 v) {
  const auto s = reinterpret_cast<Signed16&>(v);
  return (s < -96) | ((s > -33) & (s < 0));
}

// Whether the text in `buf` (a block of zeros, then the text padded with zeros up to
// `end`) holds an origin of the keyword byte `b`: `b` itself or its lower-case letter
// (with `whole_characters`, not as the second byte of a character), or one of `codes`,
// the double-byte characters that fold to it.
bool holds_origin(const unsigned char* buf, std::size_t end, unsigned char b, const std::vector<std::uint16_t>& codes,
                  bool whole_characters) {
  constexpr std::size_t kMaxCodes = 32;
  if (codes.size() > kMaxCodes) return true;  // too many to compare: let the text through
  const Bytes16 raw = all_bytes(b);
  const Bytes16 lower = all_bytes(is_upper_letter(b) ? static_cast<unsigned char>(b + 0x20) : b);
  Bytes16 leads[kMaxCodes], seconds[kMaxCodes];
  for (std::size_t c = 0; c < codes.size(); ++c) {
    leads[c] = all_bytes(static_cast<unsigned char>(codes[c] >> 8));
    seconds[c] = all_bytes(static_cast<unsigned char>(codes[c] & 0xFF));
  }
  Signed16 any{};
  for (std::size_t at = kBlock; at < end; at += kBlock) {
    const Bytes16 cur = block_at(buf, at);
    const Bytes16 prev = block_at(buf, at - 1);
    auto hit = (cur == raw) | (cur == lower);
    if (whole_characters) hit &= ~(lead_range(prev) & ~lead_range(block_at(buf, at - 2)));
    for (std::size_t c = 0; c < codes.size(); ++c) hit |= (cur == seconds[c]) & (prev == leads[c]);
    any |= hit;
  }
  std::uint64_t halves[2];
  std::memcpy(halves, &any, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace

// With folding, a keyword of single-byte characters is found only when each of its
// bytes has an origin in the text: the byte itself, its lower-case letter, or a
// double-byte character that folds to it. For a keyword of two or more bytes the byte
// itself counts only where it can be a character of its own: not right behind a lead
// byte that starts a character (one that follows a byte that cannot be a lead byte).
// Texts without the origins need no working copy. The test looks at 16 bytes at a time
// and may let a text through that lacks them, never the other way round.
bool CompareText::may_hold_folded(const Keyword& keyword) const {
  const std::size_t len = text_.size();
  if (len > kCompareBytes) return true;  // longer than any record's text: no shortcut
  // The text behind zero bytes, padded with zeros to whole blocks: only those bytes are
  // read, so only they are set.
  alignas(kBlock) unsigned char buf[kBlock + kCompareBytes + kBlock];
  const std::size_t end = kBlock + (len + kBlock - 1) / kBlock * kBlock;
  std::memset(buf, 0, kBlock);
  std::memcpy(buf + kBlock, text_.data(), len);
  std::memset(buf + kBlock + len, 0, end - kBlock - len);
  const FoldTables& tables = fold_tables();
  for (std::size_t i = 0; i < keyword.probe_count_; ++i) {
    const unsigned char b = keyword.probes_[i];
    if (!holds_origin(buf, end, b, tables.folded_from[b], keyword.size_ > 1)) return false;
  }
  return true;
}

bool CompareText::copy_contains(const Keyword& keyword) const {
  const std::size_t n = keyword.size_;
  const char* s = keyword.bytes_.data();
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

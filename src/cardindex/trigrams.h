// The n-grams of the index: every three bytes that stand one after the other in a text
// as the compare searches it (search::compare_copy), starting where a character starts.
// A keyword of three bytes or more stands in a text only at a character start, where its
// characters meet the text's: each of its own three-byte pieces that starts a character
// then stands in the text, starting a character there too.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "search/fold.h"
#include "store/quiz_record.h"
#include "text/sjis.h"

namespace cardindex {

// Which text, in which form, a key was taken from: the body and subject together, or
// the note; plain, or the pieces folding adds that the plain form lacks.
enum class Field : std::uint32_t { Texts = 0, TextsFolded = 1, Note = 2, NoteFolded = 3 };

// A piece: its three bytes, as one number.
constexpr std::uint32_t piece_of(unsigned char a, unsigned char b, unsigned char c) {
  return std::uint32_t{a} << 16 | std::uint32_t{b} << 8 | c;
}
constexpr std::uint32_t key_of(Field field, std::uint32_t piece) {
  return static_cast<std::uint32_t>(field) << 24 | piece;
}

// Shortest keyword a piece holds whole; a keyword of two bytes is served by the pieces
// that start with it, and by the end piece of a text, its last two bytes followed by 0.
constexpr std::size_t kGram = 3;
constexpr std::size_t kShortest = 2;

// Calls visit(piece) for each piece of `copy` (a compare copy, or a keyword as the
// compare looks for it) that starts a character, and with `end` for its last two bytes
// too where a character starts there; a piece may come more than once.
template <typename Visit>
void each_piece(const char* copy, std::size_t n, bool end, Visit visit) {
  const auto* t = reinterpret_cast<const unsigned char*>(copy);
  for (std::size_t i = 0; i + kShortest <= n;) {
    if (i + kGram <= n) {
      visit(piece_of(t[i], t[i + 1], t[i + 2]));
    } else if (end) {
      visit(piece_of(t[i], t[i + 1], 0));
    }
    i += text::is_lead_byte(t[i]) ? 2 : 1;
  }
}

// Only a text with a byte above 0x7F has anything to fold.
inline bool may_fold(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Calls visit(field, piece) for every piece of a card: its body and subject, then its
// note, each plain, then folded where the text may fold. A piece may come more than
// once, and a folded one may also be a plain one of the same text.
template <typename Visit>
void card_pieces(const store::RecordView& rec, Visit visit) {
  char copy[search::kCompareBytes];
  const auto texts = [&](std::initializer_list<std::string_view> of, Field plain, Field folded) {
    bool folds = false;
    for (const std::string_view text : of) {
      each_piece(copy, search::compare_copy(text, false, copy), true, [&](std::uint32_t p) { visit(plain, p); });
      folds = folds || may_fold(text);
    }
    if (!folds) return;
    for (const std::string_view text : of) {
      each_piece(copy, search::compare_copy(text, true, copy), true, [&](std::uint32_t p) { visit(folded, p); });
    }
  };
  texts({rec.subject(), rec.body()}, Field::Texts, Field::TextsFolded);
  texts({rec.note()}, Field::Note, Field::NoteFolded);
}


// The keys a keyword (as the compare looks for it, Keyword::view) needs under `field`,
// each once; empty when the keyword is shorter than kGram.
std::vector<std::uint32_t> keyword_keys(std::string_view bytes, Field field);

}  // namespace cardindex

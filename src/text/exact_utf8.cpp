#include "text/exact_utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "text/cp932.h"
#include "text/sjis.h"
#include "text/utf8.h"

namespace text {
namespace {

constexpr std::uint32_t kByteForm = 0xEF00;        // U+EF00 + a byte that is written as itself
constexpr std::uint32_t kFirstSelector = 0xFE00;   // U+FE00: the first other code of a character
constexpr std::uint32_t kLastSelector = 0xFE0F;

// The UTF-8 bytes of one code, with its variation selector; empty when the code is no
// character.
struct Piece {
  std::uint8_t size = 0;
  char bytes[7] = {};
  std::string_view view() const { return {bytes, size}; }
};

// Both directions of every code, read once from the system's CP932 converter.
struct Tables {
  std::array<Piece, 256> single;
  std::vector<Piece> pair;                 // [lead slot * 256 + second byte]
  std::vector<std::uint16_t> code_of;      // by code point below U+10000: the code UTF-8 input gives, 0 for none
  std::vector<std::pair<std::uint32_t, std::uint16_t>> others;  // (code point, other code), in code order

  static std::size_t slot(unsigned char lead) { return lead < 0xE0 ? lead - 0x80u : lead - 0xE0u + 32u; }

  Tables() : pair(64 * 256), code_of(0x10000, 0) {
    // One character a code, or none; CP932 never decodes to U+FFFD, which marks a failure.
    auto character = [](std::string_view code) -> std::optional<Utf8Char> {
      const std::string u = to_utf8(code);
      const Utf8Char c = utf8_char_at(u, 0);
      if (!c.valid || c.length != u.size() || c.code_point == 0xFFFD) return std::nullopt;
      return c;
    };
    auto take = [&](Piece& piece, std::string_view code, std::uint16_t value) {
      const std::optional<Utf8Char> c = character(code);
      if (!c) return;
      std::string u;
      append_utf8(u, c->code_point);
      if (from_utf8(u) == std::string(code)) {
        if (c->code_point < code_of.size()) code_of[c->code_point] = value;
      } else {
        others.emplace_back(c->code_point, value);
        const auto k = std::count_if(others.begin(), others.end(), [&](const auto& o) { return o.first == c->code_point; });
        append_utf8(u, kFirstSelector + static_cast<std::uint32_t>(k - 1));
      }
      piece.size = static_cast<std::uint8_t>(u.size());
      std::copy(u.begin(), u.end(), piece.bytes);
    };
    for (unsigned b = 0; b < 0x100; ++b) {
      const char c = static_cast<char>(b);
      if (!is_lead_byte(static_cast<unsigned char>(b))) take(single[b], std::string_view(&c, 1), static_cast<std::uint16_t>(b));
    }
    // Codes in ascending order, so that the selectors count the other codes from the lowest.
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
      if (!is_lead_byte(static_cast<unsigned char>(lead))) continue;
      for (unsigned second = 0; second < 0x100; ++second) {
        const char code[2] = {static_cast<char>(lead), static_cast<char>(second)};
        take(pair[slot(static_cast<unsigned char>(lead)) * 256 + second], std::string_view(code, 2),
             static_cast<std::uint16_t>(lead << 8 | second));
      }
    }
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // The k-th other code of the character, 0 when it has none.
  std::uint16_t other_code(std::uint32_t cp, std::uint32_t k) const {
    auto it = std::lower_bound(others.begin(), others.end(), std::pair<std::uint32_t, std::uint16_t>(cp, 0));
    for (; it != others.end() && it->first == cp; ++it, --k) {
      if (k == 0) return it->second;
    }
    return 0;
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

void append_code(std::string& out, std::uint16_t code) {
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

}  // namespace

std::string to_utf8_exact(std::string_view sjis) {
  const Tables& t = tables();
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 2);
  bool after_cr = false;  // an LF here belongs to the line end before it
  const std::size_t n = sjis.size();
  for (std::size_t i = 0; i < n;) {
    // A run of ordinary ASCII goes at once.
    std::size_t run = i;
    while (run < n) {
      const auto b = static_cast<unsigned char>(sjis[run]);
      if (b >= 0x80 || b == '\r' || b == '\n' || b == 0x1A) break;
      ++run;
    }
    if (run > i) {
      out.append(sjis, i, run - i);
      i = run;
      after_cr = false;
      continue;
    }
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (b == '\r' || (b == '\n' && after_cr)) {
      out += static_cast<char>(b);
      after_cr = b == '\r';
      ++i;
      continue;
    }
    after_cr = false;
    const Piece* piece = nullptr;
    if (b == '\n' || b == 0x1A) {
      // A lone LF or a byte 1A would end the line or the file: written as bytes.
    } else if (!is_lead_byte(b)) {
      piece = &t.single[b];
    } else if (i + 1 < n) {
      piece = &t.pair[Tables::slot(b) * 256 + static_cast<unsigned char>(sjis[i + 1])];
    }
    if (piece && piece->size > 0) {
      out += piece->view();
      i += is_lead_byte(b) ? 2 : 1;
    } else {
      // The byte alone: what follows a cut lead byte is read as a character of its own.
      append_utf8(out, kByteForm + b);
      ++i;
    }
  }
  return out;
}

std::optional<std::string> from_utf8_exact(std::string_view utf8, std::string* why) {
  const Tables& t = tables();
  std::string out;
  out.reserve(utf8.size());
  // The character before, which a variation selector may name another code of.
  std::uint32_t last_cp = 0;
  std::size_t last_at = std::string::npos;
  auto refuse = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char u = utf8_char_at(utf8, i);
    const std::string_view ch = utf8.substr(i, u.length);
    i += u.length;
    const std::uint32_t cp = u.code_point;
    if (!u.valid) return refuse(why_unstorable(ch));
    if (cp >= kByteForm && cp <= kByteForm + 0xFF) {
      out += static_cast<char>(cp - kByteForm);
      last_at = std::string::npos;
      continue;
    }
    if (cp >= kFirstSelector && cp <= kLastSelector) {
      const std::uint16_t other = last_at == std::string::npos ? 0 : t.other_code(last_cp, cp - kFirstSelector);
      if (other == 0) {
        char code[48];
        std::snprintf(code, sizeof code, "U+%04X の後の U+%04X", static_cast<unsigned>(last_cp), static_cast<unsigned>(cp));
        return refuse(std::string(code) + " にあたる Shift-JIS のコードはありません");
      }
      out.resize(last_at);
      append_code(out, other);
      last_at = std::string::npos;
      continue;
    }
    last_cp = cp;
    last_at = out.size();
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < t.code_of.size() && t.code_of[cp] != 0) {
      append_code(out, t.code_of[cp]);
    } else if (const std::optional<std::string> bytes = from_utf8(ch)) {
      out += *bytes;  // a JIS form typed by an input method, ¥, ...
    } else {
      return refuse(why_unstorable(ch));
    }
  }
  return out;
}

}  // namespace text

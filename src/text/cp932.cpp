#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "text/sjis.h"
#include "text/utf8.h"

namespace text {
namespace {

// A converter keeps its state between calls: one per direction and per thread that
// converts, opened on that thread's first use. (The worker threads of the walks never do.)
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // Too few descriptors, say: the system's reason goes up with its number.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::system_error(errno, std::generic_category(), "iconv CP932");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; false when any part of it cannot be converted.
  bool convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    if (in.empty()) return true;
    buf_.resize(in.size() * 4 + 16);
    std::vector<char>& buf = buf_;
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char* dst = buf.data();
    std::size_t dst_left = buf.size();
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
    if (iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
    out.assign(buf.data(), buf.size() - dst_left);
    return true;
  }

 private:
  iconv_t cd_;
  std::vector<char> buf_;
};

Converter& to_utf8_converter() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& from_utf8_converter() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

// Second bytes of a double-byte character: 0x40..0x7E and 0x80..0xFC.
bool is_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// JIS forms typed by Linux input methods, and the CP932 characters that stand for them.
std::string_view jis_twin(std::string_view ch) {
  if (ch == "\u301C") return "\uFF5E";  // 〜 -> ～ (0x8160)
  if (ch == "\u2016") return "\u2225";  // ‖ -> ∥ (0x8161)
  if (ch == "\u2212") return "\uFF0D";  // − -> － (0x817C)
  if (ch == "\u00A2") return "\uFFE0";  // ¢ -> ￠ (0x8191)
  if (ch == "\u00A3") return "\uFFE1";  // £ -> ￡ (0x8192)
  if (ch == "\u00AC") return "\uFFE2";  // ¬ -> ￢ (0x81CA)
  return ch;
}

std::string convert_from_utf8(std::string_view utf8, bool drop, bool* lost) {
  std::string out, piece;
  if (lost) *lost = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char u = utf8_char_at(utf8, i);
    const std::string_view ch = jis_twin(utf8.substr(i, u.length));
    i += u.length;
    if (u.valid && from_utf8_converter().convert(ch, piece)) {
      out += piece;
    } else {
      if (lost) *lost = true;
      if (!drop) return {};
    }
  }
  return out;
}

}  // namespace

std::string to_utf8_unit_by_unit(std::string_view cp932) {
  std::string out;
  if (to_utf8_converter().convert(cp932, out)) return out;
  // Slow path: character by character, so that one bad unit costs only itself.
  out.clear();
  std::string piece;
  for (std::size_t i = 0; i < cp932.size();) {
    std::size_t n = char_len(cp932, i);
    if (to_utf8_converter().convert(cp932.substr(i, n), piece)) {
      out += piece;
    } else {
      out += "\uFFFD";
      // A lead byte whose follower cannot end a character (a cut character before a
      // CR or a space): only the lead byte is lost, the follower is shown for itself.
      if (n == 2 && !is_trail_byte(static_cast<unsigned char>(cp932[i + 1]))) n = 1;
    }
    i += n;
  }
  return out;
}

namespace {

// What iconv makes of each character unit, asked once per unit met and kept: a listing
// of 5,000 rows converts some 30,000 texts, most of them a few units long, and one
// iconv call costs more than the table's look-up of a whole text. Exactly iconv's
// answer: a text with any unit iconv cannot convert by itself goes to iconv whole.
class UnitTable {
 public:
  // Appends the UTF-8 of `cp932` to `out`; false when a unit cannot be converted alone.
  bool append(std::string_view cp932, std::string& out) {
    for (std::size_t i = 0; i < cp932.size();) {
      const auto b = static_cast<unsigned char>(cp932[i]);
      if (b < 0x80 && b != 0x5C && b != 0x7E) {  // ASCII as it is, but the two CP932 may map elsewhere
        out.push_back(static_cast<char>(b));
        ++i;
        continue;
      }
      const std::size_t n = char_len(cp932, i);
      const Unit& u = unit(cp932.substr(i, n));
      if (u.length == kCannot) return false;
      out.append(u.bytes, u.length);
      i += n;
    }
    return true;
  }

 private:
  static constexpr std::uint8_t kUnknown = 0xFF, kCannot = 0xFE;
  struct Unit {
    std::uint8_t length = kUnknown;
    char bytes[8];
  };

  const Unit& unit(std::string_view cp932) {
    const auto first = static_cast<unsigned char>(cp932[0]);
    Unit* u = &singles_[first];
    if (cp932.size() == 2) {
      std::unique_ptr<Unit[]>& row = pairs_[first];
      if (!row) row = std::make_unique<Unit[]>(256);
      u = &row[static_cast<unsigned char>(cp932[1])];
    }
    if (u->length == kUnknown) {
      std::string piece;
      const bool done = to_utf8_converter().convert(cp932, piece) && piece.size() <= sizeof u->bytes;
      u->length = done ? static_cast<std::uint8_t>(piece.size()) : kCannot;
      if (done) piece.copy(u->bytes, piece.size());
    }
    return *u;
  }

  Unit singles_[256];
  std::unique_ptr<Unit[]> pairs_[256];
};

UnitTable& unit_table() {
  thread_local UnitTable table;
  return table;
}

}  // namespace

std::string to_utf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2 + 1);
  if (unit_table().append(cp932, out)) return out;
  return to_utf8_unit_by_unit(cp932);
}

std::optional<std::string> from_utf8(std::string_view utf8) {
  bool lost = false;
  std::string out = convert_from_utf8(utf8, false, &lost);
  if (lost) return std::nullopt;
  return out;
}

std::string from_utf8_lossy(std::string_view utf8, bool* lost) { return convert_from_utf8(utf8, true, lost); }

std::string why_unstorable(std::string_view utf8) {
  std::string piece;
  char code[16];
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char u = utf8_char_at(utf8, i);
    const std::string_view ch = utf8.substr(i, u.length);
    i += u.length;
    if (!u.valid) {
      std::string bytes;
      for (const char c : ch) {
        std::snprintf(code, sizeof code, "%s%02X", bytes.empty() ? "" : " ", static_cast<unsigned char>(c));
        bytes += code;
      }
      return "バイト " + bytes + " は UTF-8 ではありません";
    }
    if (from_utf8_converter().convert(jis_twin(ch), piece)) continue;
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u.code_point));
    return std::string(ch) + " (" + code + ") は Shift-JIS で保存できません";
  }
  return std::string();
}

int prepare_conversions() {
  try {
    to_utf8_converter();
    from_utf8_converter();
    return 0;
  } catch (const std::system_error& e) {
    return e.code().value();
  }
}

}  // namespace text

namespace text {
std::string sj(std::string_view utf8) {
  std::optional<std::string> s = from_utf8(utf8);
  if (!s) throw std::logic_error("text not storable in CP932");
  return *s;
}
}  // namespace text

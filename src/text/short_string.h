// A length byte followed by N bytes, as text fields are stored in a record.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace text {

template <std::size_t N>
struct ShortString {
  static_assert(N < 256);
  static constexpr std::size_t capacity = N;

  std::uint8_t length = 0;
  // All N bytes as found: the bytes after the text carry no meaning but are kept,
  // so that a record read and written back is the same to the byte.
  std::array<char, N> bytes{};

  // The text; a length byte beyond the capacity (a damaged record) reads as full.
  std::string_view view() const { return {bytes.data(), std::min<std::size_t>(length, N)}; }
  std::string str() const { return std::string(view()); }

  // Stores the first N bytes of s; bytes after them stay as they were.
  void assign(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    if (n) std::memmove(bytes.data(), s.data(), n);
    length = static_cast<std::uint8_t>(n);
  }
  // Adds s after the text, as much of it as fits; bytes after them stay as they were.
  // The same as assigning the text followed by s.
  void append(std::string_view s) {
    const std::size_t have = std::min<std::size_t>(length, N);
    const std::size_t n = std::min(s.size(), N - have);
    if (n) std::memcpy(bytes.data() + have, s.data(), n);
    length = static_cast<std::uint8_t>(have + n);
  }
  // The blank value: a full-length string of spaces.
  void assign_blank() {
    bytes.fill(' ');
    length = static_cast<std::uint8_t>(N);
  }
  bool operator==(std::string_view s) const { return view() == s; }
};

}  // namespace text

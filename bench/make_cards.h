// A generator of large data files for the benchmarks: compact files of Japanese and
// Latin cards, with a few cards carrying words found nowhere else.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct CardFileShape {
  std::int32_t cards = 1000000;
  int classes = 10;        // cards spread evenly over classes 1..classes, in class order
  int rare_every = 10000;  // every n-th card carries the rare words
  std::uint32_t seed = 1;
};

// The rare words (UTF-8): every rare card holds "Zebra" in its body, "ＺＥＢＲＡ" in its
// subject and "カメラ" in its body. No other card holds a z, a カ or a ガ in any width.
inline constexpr const char* kRareLatin = "zebra";
inline constexpr const char* kRareKana = "カメラ";
inline constexpr const char* kRareNarrowKana = "ｶﾒﾗ";

// Writes the data file at `path`: header, the cards, end marker, record n linked to n + 1.
void make_card_file(const std::string& path, const CardFileShape& shape);

}  // namespace bench

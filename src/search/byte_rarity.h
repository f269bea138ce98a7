// How seldom each byte turns up in the texts of real cards: -log2 of its share of all
// bytes of a Japanese-English dictionary in CP932 (Debian's edict), so that a byte met
// half as often scores one more. The search looks first for a keyword's rarest byte;
// only its speed depends on this table. Made by scripts/make-byte-rarity.py.
#pragma once

#include <array>

namespace search {

inline constexpr std::array<int, 256> kByteRarity = {
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,  // 0x00
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,  // 0x10
     3, 14, 13, 23, 23, 18, 20, 10,  5,  5, 22, 19,  7,  8,  9,  4,  // 0x20
    12,  9,  9, 11, 12, 10, 13, 13, 13, 13, 11, 15, 22, 23, 22, 15,  // 0x30
    11, 10, 10,  9, 12,  9, 11, 11, 11, 10, 10, 11, 11, 11, 10, 10,  // 0x40
     9, 12, 10, 11, 11, 12, 10, 11, 10, 12, 11,  6, 12,  7, 10, 11,  // 0x50
    11,  5,  7,  6,  6,  4,  7,  6,  6,  5,  8,  7,  6,  6,  4,  5,  // 0x60
     6, 10,  5,  5,  5,  6,  7,  7,  9,  7, 10, 12, 12, 11, 12, 24,  // 0x70
    11,  8,  4,  5, 12, 11, 12, 11, 10,  9,  9,  9,  9,  9,  9,  9,  // 0x80
     9,  9,  9,  8,  9,  9,  9,  9, 11, 13, 13, 13, 13, 12, 12, 12,  // 0x90
    10, 13,  8, 13,  8, 13, 10, 12, 10,  9, 10,  9, 11,  9, 11, 10,  // 0xA0
    11,  9, 11, 10, 11,  8,  9, 10, 11, 10, 12, 10, 11, 10, 10, 10,  // 0xB0
    13, 10,  9, 12, 10, 11, 10, 10, 10, 10, 11, 11, 10, 10, 11, 12,  // 0xC0
    11, 11, 12, 11, 10, 13, 12, 12, 12, 11, 11, 12, 10, 10, 11, 10,  // 0xD0
    10, 11, 11, 10, 11,  9, 10, 10,  9,  9, 10, 11, 13, 10, 13, 12,  // 0xE0
    11,  8, 13, 12, 14, 13, 13, 13, 13, 14, 12, 12, 12, 24, 24, 24,  // 0xF0
};

}  // namespace search

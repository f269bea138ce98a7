#!/usr/bin/env python3
"""Writes src/search/byte_rarity.h: how seldom each byte turns up in real card text.

The text is the dictionary of Debian's edict package (Japanese headwords and readings,
English glosses), converted to CP932 as the cards hold it. A byte's rarity is
-log2 of its share of all bytes, rounded, so that looking for both cases of a letter
(about twice as often met) costs one step. Only the speed of a search depends on it.

    apt-get install edict && scripts/make-byte-rarity.py
"""
import collections
import math
import pathlib

source = pathlib.Path("/usr/share/edict/edict")
out = pathlib.Path(__file__).resolve().parent.parent / "src/search/byte_rarity.h"

lines = source.read_bytes().decode("euc_jp", errors="ignore").split("\n")[1:]
counts = collections.Counter()
total = 0
for line in lines:
    b = line.encode("cp932", errors="ignore")
    counts.update(b)
    total += len(b)
rarity = [round(-math.log2((counts[b] + 1) / (total + 256))) for b in range(256)]

rows = []
for start in range(0, 256, 16):
    rows.append("    " + ", ".join(f"{v:2d}" for v in rarity[start:start + 16]) + ",  // " + f"0x{start:02X}")
out.write_text(
    "// How seldom each byte turns up in the texts of real cards: -log2 of its share of all\n"
    "// bytes of a Japanese-English dictionary in CP932 (Debian's edict), so that a byte met\n"
    "// half as often scores one more. The search looks first for a keyword's rarest byte;\n"
    "// only its speed depends on this table. Made by scripts/make-byte-rarity.py.\n"
    "#pragma once\n\n#include <array>\n\nnamespace search {\n\n"
    "inline constexpr std::array<int, 256> kByteRarity = {\n" + "\n".join(rows) + "\n};\n\n}  // namespace search\n"
)
print(f"{out}: {total} bytes of text")

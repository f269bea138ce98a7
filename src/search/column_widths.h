// The grid's column widths as the header record keeps them between runs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace search {

constexpr std::array<int, 6> kStartWidths{32, 1, 64, 1, 1, 1024};       // before saved widths
constexpr std::array<int, 6> kShownWidths{32, 160, 64, 160, 80, 1024};  // width when a Select item shows it
constexpr int kHiddenWidth = 1;

// Each 4-character piece: leading spaces, then digits; 1..1024 is a saved width, anything
// else (blanks, letters, 0, larger numbers) is nothing.
std::array<std::optional<int>, 6> read_saved_widths(std::string_view header_subject);

// The 128-byte subject: six widths right-aligned in 4 (cut to their first 4 characters),
// then 104 blanks.
std::string format_saved_widths(const std::array<int, 6>& widths);

}  // namespace search

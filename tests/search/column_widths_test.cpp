/*
 * Checks that six column widths survive a round trip through four-character, right-aligned fields
 * padded to 128 characters, and that a field holding no width comes back empty without spoiling
 * its neighbours.
 */
#include "search/column_widths.h"

#include <gtest/gtest.h>

#include "text/sjis.h"

namespace {

using Widths = std::array<std::optional<int>, 6>;

TEST(SavedWidths, RoundTripThroughTheHeaderSubject) {
  const std::string subject = search::format_saved_widths({50, 1, 70, 1, 90, 300});
  EXPECT_EQ(subject, "  50   1  70   1  90 300" + text::spaces(104));
  EXPECT_EQ(search::read_saved_widths(subject), (Widths{50, 1, 70, 1, 90, 300}));
  EXPECT_EQ(search::read_saved_widths("  32   1  64   1   1 272" + text::spaces(104)), (Widths{32, 1, 64, 1, 1, 272}));
  // A width of five digits keeps its first four.
  EXPECT_EQ(search::format_saved_widths({12345, 1024, 1, 1, 1, 1}).substr(0, 8), "12341024");
}

TEST(SavedWidths, PiecesThatAreNoWidth) {
  EXPECT_EQ(search::read_saved_widths(text::spaces(128)), Widths{});
  EXPECT_EQ(search::read_saved_widths(""), Widths{});
  // Cut in fours: 0 and 1025 are out of range while 1024 is still taken, abcd has no number, and "
  // 12x" and " 7 9" give the number they begin with.
  EXPECT_EQ(search::read_saved_widths("   0abcd10251024 12x 7 9"),
            (Widths{std::nullopt, std::nullopt, std::nullopt, 1024, 12, 7}));
  EXPECT_EQ(search::read_saved_widths("  50   1"),
            (Widths{50, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

}  // namespace

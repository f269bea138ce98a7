// How the main window's pixels-per-inch value becomes sizes on the screen.
//
// The form was laid out for 96 pixels per inch. Start-up sets pixels_per_inch to 121, 96
// or 80 by the screen's usable width; the view then multiplies every font size, every
// control's place and size, the grid's column widths and row height, and the window size
// the form asks for by 96 / pixels_per_inch (80 gives 1.2, 121 about 0.79). The form keeps
// working in its own design pixels: a size read back from the screen (a window dragged
// larger, a column dragged wider) is divided by the same factor before it goes into the
// form. A column hidden at 1 pixel stays 1 pixel at any scale.
#pragma once

#include <algorithm>
#include <cmath>

namespace ui::qt {

struct FormScale {
  double factor = 1.0;

  static FormScale for_ppi(bool scaled, int pixels_per_inch) {
    if (!scaled || pixels_per_inch <= 0) return {};
    return {96.0 / pixels_per_inch};
  }
  // Design pixels to screen pixels, and back.
  int px(int design) const { return static_cast<int>(std::lround(design * factor)); }
  int design(int screen) const { return static_cast<int>(std::lround(screen / factor)); }
  // Column widths: a hidden column (1 pixel) is never scaled, and no shown column becomes 1.
  int column_px(int design_width) const { return design_width <= 1 ? design_width : std::max(2, px(design_width)); }
  int column_design(int screen_width) const { return screen_width <= 1 ? 1 : std::max(2, design(screen_width)); }
};

}  // namespace ui::qt

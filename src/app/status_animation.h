// The status picture beside the search boxes: four pairs of pictures, flipped on every
// tick of Timer1 at a pace set by what the window is doing.
#pragma once

#include <array>
#include <string>

namespace app {

enum StatusPicture { kIdle = 1, kShowing = 2, kNothingFound = 3, kFound = 4 };

struct StatusAnimation {
  int status_picture = kIdle;
  int status_frame = 1;
  int interval = 1000;  // Timer1's interval, until the first tick sets it

  // drawbmp: sets the interval, flips the frame, and names the picture to draw.
  std::string drawbmp();
};

// The order in which start-up loads the eight pictures.
inline constexpr std::array<const char*, 8> kPictureLoadOrder{"BM7.BMP", "BM8.BMP", "BM1.BMP", "BM2.BMP",
                                                              "BM5.BMP", "BM6.BMP", "BM3.BMP", "BM4.BMP"};

}  // namespace app

/*
 * Picks the next status picture and its pace.
 */
#include "app/status_animation.h"

namespace app {

std::string StatusAnimation::drawbmp() {
  interval = status_picture == kShowing ? 800 : status_picture == kIdle ? 200 : 1000;
  // Flipped before the name is chosen: from the starting frame 1, the first idle tick gives
  // BM4.BMP, the next BM3.BMP.
  status_frame = status_frame == 1 ? 2 : 1;
  const bool first = status_frame == 1;
  switch (status_picture) {
    case kIdle: return first ? "BM3.BMP" : "BM4.BMP";
    case kShowing: return first ? "BM1.BMP" : "BM2.BMP";
    case kFound: return first ? "BM7.BMP" : "BM8.BMP";
    default: return first ? "BM5.BMP" : "BM6.BMP";
  }
}

}  // namespace app

// What the entry dialog shows of a card's text, and what OK writes back for it. A field
// padded with the layout's blanks shows without them, so that a blank note, subject or
// body looks as empty as it is and takes typing up to its limit; a box still showing what
// it was filled with writes the field's own bytes back, blanks and all.
#pragma once

#include <string>
#include <string_view>

namespace ui {

struct ShownText {
  std::string source;  // the text the box was filled from
  std::string shown;   // what the box shows of it

  static ShownText of(std::string_view source);
  // What OK writes for a box that holds `box` now.
  std::string_view written(std::string_view box) const { return box == shown ? std::string_view(source) : box; }
};

}  // namespace ui

#include "ui/entry_texts.h"

namespace ui {

ShownText ShownText::of(std::string_view source) {
  // A space is never the second byte of a double-byte character, so the cut stays on a
  // character's edge.
  std::string_view shown = source;
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  return ShownText{std::string(source), std::string(shown)};
}

}  // namespace ui

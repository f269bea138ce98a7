// Running a search preset: the search controls reset, then set from the preset line.
#pragma once

#include <string>

#include "defs/presets.h"
#include "search/search_state.h"

namespace app {

// The search controls' reset: all attributes, no range, OR.
void reset_search(search::SearchState& state);

// What a preset puts into the search: flags that are exactly "1" or "0" (others leave
// the reset), AND for "1", OR for "0", the class from the first 2 bytes of Range (when
// not empty) and the two texts cut to 20 bytes. The note text is left as it stands.
void apply_preset(const defs::PresetFields& preset, search::SearchState& state, search::SearchTexts& texts,
                  int& current_class);

}  // namespace app

// Search presets: the reading rule of a preset line and the titles of the preset list.
#pragma once

#include <string>
#include <string_view>

#include "defs/definitions.h"

namespace defs {

inline constexpr const char* kDefaultPresetLine = ",,0,0,0,0,0,1";

struct PresetFields {
  std::string select_data1;  // SelectData1
  std::string select_data2;  // SelectData2
  std::string attr_flag1;    // AttrFlag1 ... as read; a flag counts only as "1" or "0"
  std::string attr_flag2;
  std::string attr_flag3;
  std::string range_flag;  // RangeFlag
  std::string and_flag;    // AndFlag
  std::string range;       // Range, its first 2 bytes
};

// Field 1 before the first comma; field k (2..7) between commas k-1 and k; field 8
// after the seventh up to an eighth comma or the end. A field whose comma is missing
// is empty.
PresetFields read_preset(std::string_view line);

// The title of one preset line (at most 20 bytes).
std::string preset_title(std::string_view line);
// Rebuilds preset_titles 1..30 from preset_lines.
void rebuild_preset_titles(Definitions& defs);

}  // namespace defs

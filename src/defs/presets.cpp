/*
 * Splits a preset line at its commas and builds from its first two fields the title the preset
 * list shows. The titles are derived copies, so rebuild_preset_titles has to run after
 * preset_lines change, or the list shows old ones.
 */
#include "defs/presets.h"

#include <vector>

#include "text/sjis.h"

namespace defs {

PresetFields read_preset(std::string_view line) {
  std::vector<std::size_t> commas;
  for (std::size_t i = 0; i < line.size() && commas.size() < 8; ++i) {
    if (line[i] == ',') commas.push_back(i);
  }
  // Field k (1-based) runs from after comma k-1 to comma k; field 8 may run to the end.
  auto field = [&](std::size_t k) -> std::string {
    if (k <= 7) {
      // Fields 1 to 7 need their closing comma: "ab,cd" gives "ab" as field 1 but leaves field 2
      // empty.
      if (commas.size() < k) return {};
      const std::size_t start = k == 1 ? 0 : commas[k - 2] + 1;
      return std::string(line.substr(start, commas[k - 1] - start));
    }
    if (commas.size() < 7) return {};
    const std::size_t start = commas[6] + 1;
    const std::size_t stop = commas.size() >= 8 ? commas[7] : line.size();
    return std::string(line.substr(start, stop - start));
  };
  PresetFields f;
  f.select_data1 = field(1);
  f.select_data2 = field(2);
  f.attr_flag1 = field(3);
  f.attr_flag2 = field(4);
  f.attr_flag3 = field(5);
  f.range_flag = field(6);
  f.and_flag = field(7);
  f.range = std::string(text::cut_bytes(field(8), 2));
  return f;
}

std::string preset_title(std::string_view line) {
  const PresetFields f = read_preset(line);
  std::string title = text::spaces(10);
  if (!f.select_data1.empty()) title = std::string(text::cut_bytes(f.select_data1, kPresetTitleBytes));
  // With field 1 empty the ten blanks stay in front: a second field "xyz" gives eleven blanks and
  // "xyz", 14 bytes.
  if (!f.select_data2.empty()) {
    title = std::string(text::cut_bytes(title + " " + f.select_data2, kPresetTitleBytes));
  }
  return title;
}

void rebuild_preset_titles(Definitions& defs) {
  for (int k = 1; k <= kPresetCount; ++k) {
    defs.preset_titles[static_cast<std::size_t>(k)] = preset_title(defs.preset_lines[static_cast<std::size_t>(k)]);
  }
}

}  // namespace defs

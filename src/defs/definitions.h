// The definition lists in memory: class names, field labels, titles, attribute names
// and search presets. Entry 0 of each list is unused, so entry k is line k of its file.
#pragma once

#include <array>
#include <string>

#include "store/card_code.h"

namespace defs {

// As many classes and attributes as a card's code can name.
constexpr int kClassLimit = store::kMaxClass;
constexpr int kClassBytes = 20;
constexpr int kFieldCount = 6;
constexpr int kFieldBytes = 8;
constexpr int kTitleCount = 26;
constexpr int kTitleBytes = 20;
constexpr int kAttrCount = store::kMaxAttribute;
constexpr int kAttrBytes = 8;
constexpr int kPresetCount = 30;
constexpr int kPresetBytes = 50;
constexpr int kPresetTitleBytes = 20;

struct Definitions {
  std::array<std::string, kClassLimit + 1> class_names;  // QA.CTL
  int class_count = 0;                                    // classes listed
  std::array<std::string, kFieldCount + 1> field_names;  // QA_fld1.CTL
  std::array<std::string, kTitleCount + 1> title_names;  // QA_fld2.CTL, entry i for letter i
  std::array<std::string, kAttrCount + 1> attr_names;    // QA_fld3.CTL
  std::array<std::string, kPresetCount + 1> preset_lines;   // QA_fld4.CTL
  std::array<std::string, kPresetCount + 1> preset_titles;  // what the preset list shows
  int preset_no = 0;        // the preset being edited
  std::string preset_edit;  // a preset line on its way to the editor and back

  // The name of class c, empty for 0 and anything above 100.
  const std::string& class_name(int c) const;
  // The name of attribute a, empty outside 1..3.
  const std::string& attr_name(int a) const;
  // The title selected by the first byte of a title key ('a'..'z'), or nullptr.
  const std::string* title_for_key(std::string_view title_key) const;
};

}  // namespace defs

/*
 * Substitutes built-in names for blank definition entries at display time. Both label functions
 * check the range, then let one helper choose between the entry and its default; shown_definitions
 * applies them to a copy, so the caller's definitions stay as loaded.
 */
#include "ui/shown_names.h"

#include <algorithm>
#include <string_view>

#include "text/cp932.h"

namespace ui {
namespace {

// An empty entry is blank too, as all_of holds for an empty range. Only the ASCII space counts.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string shown(const std::string& entry, const char* built_in) { return blank(entry) ? text::sj(built_in) : entry; }

}  // namespace

std::string field_label(const defs::Definitions& d, int entry) {
  // Slot 0 is a filler, so that entries count from 1.
  static const char* const built_in[defs::kFieldCount + 1] = {"", "クラス", "属性", "ノート", "タイトル", "質問", "答え"};
  if (entry < 1 || entry > defs::kFieldCount) return std::string();
  return shown(d.field_names[static_cast<std::size_t>(entry)], built_in[entry]);
}

std::string attr_label(const defs::Definitions& d, int attr) {
  static const char* const built_in[defs::kAttrCount + 1] = {"", "問題", "メモ", "重要"};
  // Checked before either array is indexed; other numbers are left to attr_name.
  if (attr < 1 || attr > defs::kAttrCount) return d.attr_name(attr);
  return shown(d.attr_names[static_cast<std::size_t>(attr)], built_in[attr]);
}

defs::Definitions shown_definitions(const defs::Definitions& d) {
  defs::Definitions shown = d;
  for (int f = 1; f <= defs::kFieldCount; ++f) shown.field_names[static_cast<std::size_t>(f)] = field_label(d, f);
  for (int a = 1; a <= defs::kAttrCount; ++a) shown.attr_names[static_cast<std::size_t>(a)] = attr_label(d, a);
  return shown;
}

}  // namespace ui

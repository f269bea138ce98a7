/*
 * Turns a preset line's text fields into search settings. A flag that is neither "1" nor "0" keeps
 * the value already there, so reset_search has to run first if nothing of the previous search is
 * to remain.
 */
#include "app/preset_run.h"

#include "text/sjis.h"

namespace app {

void reset_search(search::SearchState& state) {
  state.search_attr1 = state.search_attr2 = state.search_attr3 = 1;
  state.search_range = 0;
  state.and_or_mode = 2;
}

void apply_preset(const defs::PresetFields& f, search::SearchState& state, search::SearchTexts& texts,
                  int& current_class) {
  // The two arrays pair up by position and must keep the same order.
  const std::string* flags[] = {&f.attr_flag1, &f.attr_flag2, &f.attr_flag3, &f.range_flag};
  int* values[] = {&state.search_attr1, &state.search_attr2, &state.search_attr3, &state.search_range};
  for (int i = 0; i < 4; ++i) {
    if (*flags[i] == "1") *values[i] = 1;
    if (*flags[i] == "0") *values[i] = 0;
  }
  if (f.and_flag == "1") state.and_or_mode = 1;
  if (f.and_flag == "0") state.and_or_mode = 2;
  if (!f.range.empty()) current_class = static_cast<int>(text::leading_number(text::cut_bytes(f.range, 2)));
  texts.k1 = std::string(text::cut_bytes(f.select_data1, 20));
  texts.k2 = std::string(text::cut_bytes(f.select_data2, 20));
}

}  // namespace app

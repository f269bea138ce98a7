// The search state of the main window: mirrors of its search controls, and the texts
// of the three search boxes as one walk takes them.
#pragma once

#include <string>

namespace search {

struct SearchState {
  int search_attr1 = 1, search_attr2 = 1, search_attr3 = 1;  // CheckBox1..3
  int search_range = 0;                                      // CheckBox4 "range"
  int and_or_mode = 2;                                       // 1 AND, 2 OR
  int aimai = 0;                                             // "Aimai(&A)"
  int wide_key = 0;  // a search text of the current walk holds a double-byte character
};

struct SearchTexts {
  std::string k1, k2, note;  // Edit1, Edit2, Edit3
};

}  // namespace search

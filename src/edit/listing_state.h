// The main window's listing state that the editing steps read and change.
#pragma once

#include <cstdint>
#include <vector>

namespace edit {

constexpr int kMaxRows = 5000;

struct ListingState {
  int current_class = 0;  // class of the listing or search, 0 for none
  int row_count = 0;      // grid rows filled by the last listing
  // By grid row: the grid's 5000, or more for a listing of every row (the command line's).
  std::vector<std::int32_t> row_records = std::vector<std::int32_t>(kMaxRows + 1, 0);
  int selected_row = 0;   // row whose card is shown or edited
  int add_in_middle = 0;  // 1 when the listed class is followed by another card in the chain
  std::int32_t new_card = 0;  // the blank card the last append or insert step wrote
  std::int32_t card_above = 0;  // the record that new card follows on its class's rows, 0 for none

  // True when grid row r shows a card of the last listing.
  bool listed(int r) const { return r >= 1 && r <= row_count && r < static_cast<int>(row_records.size()); }
  // True when the grid has a row for a card after the last listed one.
  bool room_after_last() const { return row_count + 1 < static_cast<int>(row_records.size()); }
};

}  // namespace edit

// The record display: the message box that shows the card of a grid row, its caption
// made of the hidden columns and its text made of the body and the continuation cards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "defs/definitions.h"
#include "search/search_state.h"
#include "store/data_file.h"
#include "store/quiz_record.h"

namespace search {

// Which grid columns are shown (1) or hidden (0), as the Select menu has them.
struct ColumnFlags {
  int show_seqno = 1, show_class = 0, show_attribute = 1, show_title = 0, show_note = 0, show_subject = 1;
};

constexpr std::size_t kCaptionBytes = 80;
constexpr std::size_t kDisplayBytes = 1000;
constexpr int kContinuationRows = 4;

// "その1" ... "その10", "そのA", "そのB", "(その" (Shift-JIS).
const std::array<std::string, 13>& continuation_labels();

// The caption: the values of the hidden class, attribute, title and note columns.
std::string display_caption(const store::QuizRecord& rec, const defs::Definitions& defs, const ColumnFlags& flags);

struct RecordDisplay {
  std::string caption;
  std::string text;
};

// selectitm's reading: wide_key to 0, read row_records[selected_row] into record_buffer,
// caption, body, then continuation rows (at most 4, never beyond row_count, deleted
// passed over but counted), the text cut at 1000 bytes. row_records is indexed by grid
// row (element 0 unused). Nothing when selected_row is 0 or above row_count.
std::optional<RecordDisplay> read_record_display(store::DataFile& file, const defs::Definitions& defs,
                                                 const ColumnFlags& flags, SearchState& state,
                                                 const std::vector<std::int32_t>& row_records, int selected_row,
                                                 int row_count);

}  // namespace search

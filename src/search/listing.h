// The listing walk: file_read_quiz follows the chain from the header to the end marker
// and gives the rows of the result grid, with the record number of each row.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "defs/definitions.h"
#include "search/candidate_source.h"
#include "search/search_state.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "store/quiz_record.h"

namespace search {

constexpr int kMaxRows = 5000;

struct ListedRow {
  std::array<std::string, 6> cells;
  std::int32_t record;
  store::CardCode code;  // the card's, for what the cells show by name
};

// file_read_quiz's walk: header, then `next` links, with the class shortcut taken at
// most once, deleted records skipped, the end marker / physically last record / 5000
// rows ending it. Sets state.wide_key first. Throws store::IoError on a failed seek.
// Never loops: a record linked to itself, a link outside the file or a walk longer
// than the file ends it, with the store::ChainStop of the damage thrown after the rows
// before it were listed.
// A search that `candidates` can serve reads only the records it names. `max_rows` is
// the grid's 5000; the command line lists past it on request.
std::vector<ListedRow> file_read_quiz(store::DataFile& file, const store::ChainIndex& index,
                                      const defs::Definitions& defs, SearchState& state, const SearchTexts& texts,
                                      int current_class, CandidateSource* candidates = nullptr,
                                      int max_rows = kMaxRows);

// The same walk, appending to `rows` as it goes: when it throws (an IoError, or the
// ChainStop of damage), `rows` holds what was listed until then.
void file_read_quiz_into(std::vector<ListedRow>& rows, store::DataFile& file, const store::ChainIndex& index,
                         const defs::Definitions& defs, SearchState& state, const SearchTexts& texts,
                         int current_class, CandidateSource* candidates = nullptr, int max_rows = kMaxRows);

// The same walk, handing each row to `take` as it is found, in order, and keeping none:
// a listing printed as it goes needs no room for all its rows. When it throws, the rows
// taken are those listed until then.
void file_read_quiz_each(const std::function<void(ListedRow&&)>& take, store::DataFile& file,
                         const store::ChainIndex& index, const defs::Definitions& defs, SearchState& state,
                         const SearchTexts& texts, int current_class, CandidateSource* candidates = nullptr,
                         int max_rows = kMaxRows);

// The six cells of one record on grid row `row`: row number right-aligned in 4, class
// name, attribute name, title with the rest of the title key (26 bytes), note, subject.
std::array<std::string, 6> row_cells(const store::QuizRecord& rec, int row, const defs::Definitions& defs);

}  // namespace search

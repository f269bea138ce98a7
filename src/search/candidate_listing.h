// A search listed from the records a candidate source names, instead of from every
// record on the chain: each is tested with the filter, in chain order, as the walk
// would test it.
#pragma once

#include <cstdint>
#include <functional>

#include "search/candidate_source.h"
#include "search/record_filter.h"
#include "store/data_file.h"

namespace search {

// Lists through `add_row` (record number in record_buffer; true when the grid is full)
// the first `max_rows` candidates that pass. False, with nothing listed, when the source
// cannot serve this search: the walk lists it then.
bool list_candidates(CandidateSource& source, store::DataFile& file, const RecordFilter& filter,
                     const std::function<bool(std::int32_t)>& add_row, std::size_t max_rows);

}  // namespace search

// Walking a stretch of the chain for the editing steps, on the bounded chain cursor.
#pragma once

#include <cstdint>
#include <functional>

#include "store/chain_cursor.h"
#include "store/chain_index.h"
#include "store/data_file.h"

namespace edit {

using store::report_damage;

// Follows the chain from `start`, reading each record into the record buffer and calling
// visit(number) for it; visit may change the buffer and write it back. Stops after the
// end marker or the physically last record: then true. Damage that the cursor stops on
// is reported, and the answer is false.
bool walk_to_end(store::DataFile& file, std::int32_t start, const std::function<void(std::int32_t)>& visit);

// The end marker stands at record_count + 1 and is the last record of the file, as the
// steps that write a new card there expect. Otherwise the damage is reported (writing
// there would overwrite a card) and the answer is false.
bool end_marker_in_place(store::DataFile& file, const store::ChainIndex& index);

// Rewrites the buffer as an end marker whose links point one past `record`.
void make_end_marker(store::QuizRecord& rec, std::int32_t record);

}  // namespace edit

// The end marker the editing steps write.
#pragma once

#include <cstdint>

#include "store/chain_cursor.h"
#include "store/data_file.h"

namespace edit {

// Rewrites the buffer as an end marker whose links point one past `record`.
void make_end_marker(store::QuizRecord& rec, std::int32_t record);

}  // namespace edit

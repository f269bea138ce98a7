// The damage message of the editing steps, and the end marker they write.
#pragma once

#include <cstdint>

#include "store/chain_cursor.h"
#include "store/data_file.h"

namespace edit {

// The damage message of every walk (the chain cursor's).
using store::report_damage;

// Rewrites the buffer as an end marker whose links point one past `record`.
void make_end_marker(store::QuizRecord& rec, std::int32_t record);

}  // namespace edit

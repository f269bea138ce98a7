// The Delete command's row range: the file is compacted without the cards of the marked
// rows and walked again.
#pragma once

#include "edit/listing_state.h"
#include "store/chain_index.h"
#include "store/compaction.h"
#include "store/data_file.h"

namespace edit {

// Rows delset_first..delset_last of the listing (delset_last 0: none marked, the file is
// still compacted). Nothing happens when the first row shows no card or its class holds
// no card besides its first one. Rows past the listing are never touched. True when the
// file was compacted and walked again: the caller relists. A chain that would not reach
// every other card throws the store::ChainStop of its damage before anything is written.
// `compacted`, when given, gets what the compaction came to, whose cards left out the
// caller tells of.
bool delete_row_range(store::DataFile& file, store::ChainIndex& index, const ListingState& st,
                      int delset_first, int delset_last, store::Compacted* compacted = nullptr);

}  // namespace edit

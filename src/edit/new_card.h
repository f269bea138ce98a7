// The append and insert steps: a blank card is written where the end marker stands,
// linked into the chain where it belongs, and the end marker moves up by one record.
// The entry dialog then fills the card (its target is record_count).
#pragma once

#include "edit/listing_state.h"
#include "store/chain_index.h"
#include "store/data_file.h"

namespace edit {

// Add: a blank card after the last listed row. Does nothing, and answers false, with no
// listed row, with the grid full, or when the end marker is not where a new card goes
// (reported as damage). True when the blank card was written and linked.
bool append_step(store::DataFile& file, store::ChainIndex& index, ListingState& st);

// Insert: a blank card before the card of grid row r. class_item: the current item of
// the class list box (-1 for none), which gives the predecessor of a card on row 1.
// Does nothing, and answers false, for a row that shows no card of the listing or when
// the end marker is not in place.
bool insert_step(store::DataFile& file, store::ChainIndex& index, ListingState& st, int r, int class_item);

}  // namespace edit

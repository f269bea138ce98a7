// The append and insert steps: a blank card is written where the end marker stands,
// linked into the chain where it belongs, and the end marker moves up by one record.
// The entry dialog's OK runs the step and fills the card in one change; mogura's add and
// insert run it and fill the card (its target is record_count).
#pragma once

#include <functional>

#include "edit/chain_plan.h"
#include "edit/listing_state.h"
#include "store/chain_index.h"
#include "store/data_file.h"

namespace edit {

// The class a new card gets: the listed one, class 1 when nothing names a class (a card
// of class 0 would be lost to every listing).
store::CardCode new_card_code(int current_class);
// A blank card of the listed class, made from the end marker's record: the note keeps
// the end marker's blank.
std::function<void(store::QuizRecord&)> blank_card(int current_class);
void make_blank_card(store::QuizRecord& rec, int current_class);

// The record a card added to class `cls` goes behind, from the chain index: the last
// record counted with the class, or, for a class without one, the place its first card
// takes; the record before the end marker where that is the end marker.
std::int32_t end_of_class(const ChainPlan& plan, const store::ChainIndex& index, int cls);

// Add: a blank card at the end of the listed class (class 1 where none is listed), also
// behind cards the grid does not show. Does nothing, and answers false, with no listed
// row. True when the blank card was written and linked. An end marker that is not where a
// new card goes throws the store::ChainStop of the damage.
bool append_step(store::DataFile& file, store::ChainIndex& index, ListingState& st);

// Insert: a blank card before the card of grid row r. class_item: the current item of
// the class list box (-1 for none), which gives the predecessor of a card on row 1.
// Does nothing, and answers false, for a row that shows no card of the listing; an end
// marker not in place throws the store::ChainStop of the damage.
bool insert_step(store::DataFile& file, store::ChainIndex& index, ListingState& st, int r, int class_item);

// The two steps as far as the entry dialog needs them before anything is written, for a
// card that is typed first and written by the step at OK: false where the step would do
// nothing for the listing (no listed row, a row that shows no card), else selected_row and
// card_above set as the step sets them (Copy reads card_above) and new_card 0. Neither
// follows the chain: the step finds its damage, and refuses, at OK.
bool prepare_append_step(store::DataFile& file, const store::ChainIndex& index, ListingState& st);
bool prepare_insert_step(ListingState& st, int r);

}  // namespace edit

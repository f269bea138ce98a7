// The entry dialog's record logic: its heading, the record it edits, the title of a
// title key, Copy's count-on of the subject, the title pick, and the record OK writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "defs/definitions.h"
#include "edit/listing_state.h"
#include "store/chain_index.h"
#include "store/quiz_record.h"

namespace edit {

enum class EntryMode { Insert = 1, Modify = 3, Add = 5 };

// "編集できます:", "このクラスの最後に追加されます:" or "選択した行に挿入されます:".
std::string entry_heading(EntryMode mode);

// The record the dialog reads on activation and writes on OK: the card of the selected
// row in Modify mode (-1, which no read accepts, for a row that shows no card), the new
// card of the last append or insert step otherwise (record_count, which the step raised,
// where none was written).
std::int32_t entry_target(EntryMode mode, const ListingState& st, const store::ChainIndex& index);

// The record Copy reads: the card on the row above the selected one; for a new card,
// the card it follows on its class's rows, which a full grid may not show.
std::int32_t copy_source(EntryMode mode, const ListingState& st);

// The same card, as far as anything but its links tells (another program's edit may
// have linked a card in behind it).
bool same_card(const store::QuizRecord& a, const store::QuizRecord& b);

// The title named by the first letter of a title key; "" when none.
std::string title_of_key(std::string_view title_key, const defs::Definitions& defs);

// Copy's subject: a "(その" number is counted on by one and the rest dropped, cut to 128
// bytes; a subject without it is kept.
std::string count_on_subject(std::string_view subject);

// Edit4 after title item `item` was picked: its letter in front of the key's first six
// bytes, from the second byte on.
std::string title_key_after_pick(int item, std::string_view edit4_text);

// OK: the picked items (-1 = none) decide class and attribute, else the record keeps its
// own; the texts are cut to their fields. Links stay as read.
void commit_entry(store::QuizRecord& rec, int class_item, int attr_item, std::string_view note,
                  std::string_view title_key, std::string_view subject, std::string_view body);

}  // namespace edit

// The entry dialog's write. A card keeps its place in the chain while its class stays; a
// card given another class moves to the end of its new class's run in the same step, so
// that the chain stays in class order: export follows the classes in order and class
// insertion and Insert on row 1 find the class before where the chain says it is.
#pragma once

#include <cstdint>

#include "store/chain_index.h"
#include "store/data_file.h"
#include "store/quiz_record.h"

namespace edit {

// Writes `rec` as card `target`. When its class differs from the one on disk and the
// chain is sound, the card is moved first and the chain walked again into `index`; on a
// chain that cannot be planned on it is written where it stands, as before. A move the
// plan finds would lose a card throws the store::ChainStop of that, writing nothing.
void write_card(store::DataFile& file, store::ChainIndex& index, std::int32_t target, store::QuizRecord rec);

}  // namespace edit

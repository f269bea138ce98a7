// Adding, inserting and deleting classes: both the records of the data file (whose
// codes carry the class number) and the lines of QA.CTL are renumbered together.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "defs/definitions.h"
#include "store/chain_index.h"
#include "store/compaction.h"
#include "store/data_file.h"

namespace edit {

// What a class command came to. The front end asks class_question() before calling it,
// and shows refusal_text() of a refusal that has one. A chain the command cannot plan on
// throws the store::ChainStop of its damage before anything is written.
enum class ClassChange {
  Cancelled,  // nothing to do (no class at the place given): nothing done
  Full,       // the class list is full, or the class clicked has no first card
  Empty,      // the first class to delete has no cards
  Refused,    // the compaction did not end Done (its Compacted tells why): nothing changed
  Done,
};

enum class ClassCommand { Insert, Add, Delete };

// The question a class command's front end asks before it (Shift-JIS); Cancel does
// nothing. Every box of the command carries class_caption().
std::string class_question(ClassCommand command);
std::string class_caption(ClassCommand command);
// The message of a refusal (Full, Empty), to be shown with the command's caption.
std::optional<std::string> refusal_text(ClassChange change);

// Class insertion at class item_index + 1 of the class list box: the new class takes
// that number and the clicked class and all after it move down by one, in the records
// and in QA.CTL. The caller then reloads the class list, enters Show mode, walks the
// chain, relists and shows "クラスが挿入されました".
ClassChange insert_class(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs,
                         int item_index, int& selected_row);

// Class addition after the last class, with a start record "start"; walks the chain
// itself. The caller then reloads the class list, enters Show mode and shows
// "クラスが追加されました".
// The new class is the one after the last leading class (added_class_number). Its line of
// QA.CTL is the line of that number, so that a name given to it names its start record:
// after the last listed line as a rule, with bare "k." lines for classes the list does
// not reach; where a listed class was emptied of its cards, that class gets the start
// record and its line stays as it is. An empty class list stays empty.
ClassChange add_class(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs);

// The number of the class add_class would add: one above the class of the last leading
// class's first card; 0 when there is no room for a class.
int added_class_number(store::DataFile& file, const store::ChainIndex& index);

// Deletion of classes first..last with all their cards: the file is compacted without
// them and with the classes after them renumbered, walked, and QA.CTL rewritten.
// On Cancelled the caller clears the range; on Refused it keeps it. `compacted`, when
// given, gets what the compaction came to, whose cards left out the caller tells of.
ClassChange delete_classes(store::DataFile& file, store::ChainIndex& index, const defs::Definitions& defs,
                           int first, int last, store::Compacted* compacted = nullptr);

// A line of QA.CTL under its new number: the number, "." and the text after the line's
// first "."; the number and "." alone when nothing follows a "." or there is none.
std::string renumbered_class_line(std::string_view line, int new_number);

}  // namespace edit

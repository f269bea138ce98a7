// Compaction: the data file rewritten in chain order without the records marked for
// deletion, which renumbers every record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/chain_cursor.h"
#include "store/data_file.h"

namespace store {

enum class CompactResult {
  Done,     // QA.QAF now holds the compact copy
  Damaged,  // the chain never reached the last record or left the file: QA.QAF untouched
};

// What a compaction came to, for the front end to tell.
struct Compacted {
  CompactResult result = CompactResult::Done;
  std::int32_t unreached = 0;  // cards the chain never came to, left out of the copy
  bool kept = false;           // the state before it was kept (a backup holds those cards)
  std::int32_t damage_record = 0;  // Damaged: where the chain left the file or began to loop
};

// What the front end shows of a compaction, in this order: the damage message of a
// damaged chain (damage_message() of its record); the message of the cards it left out,
// never dropped in silence: how many, and where they still are. Nothing for a compaction
// that was done and left no card out.
std::vector<Message> compaction_messages(const Compacted& c);

// What a deletion changes, made in the copy rather than in QA.QAF first: a deletion then
// leaves the old file whole or the new one, never marks without the compaction.
struct CompactChanges {
  std::vector<std::int32_t> left_out;                         // records not copied
  std::vector<std::pair<std::int32_t, std::int16_t>> codes;   // records copied with another code
};

// del_record: copies QA.QAF of the working directory along its chain, leaving out
// kind-4 records and those `changes` leaves out, into a temporary file beside it and
// renames that over QA.QAF (a file another program renamed over QA.QAF meanwhile is kept:
// kFileReplaced). Afterwards QA.QAF is open
// again under the name "QA.QAF" (also when Damaged, whose record the answer holds for the
// damage message). Cards the chain never came to
// are left out and counted in the answer. Every record number may have
// changed: the caller walks the chain again before using one. The state the copy
// replaces is kept (the data file's keep hook told) for `reason` (what the deletion or compaction is called), the old
// file linked into the backup as it loses its name.
Compacted del_record(DataFile& file, const CompactChanges& changes = {}, std::string_view reason = "compact");

}  // namespace store

// Compaction: the data file rewritten in chain order without the records marked for
// deletion, which renumbers every record.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "store/data_file.h"

namespace store {

enum class CompactResult {
  Done,     // QA.QAF now holds the compact copy
  Damaged,  // the chain never reached the last record or left the file: QA.QAF untouched
};

// What a deletion changes, made in the copy rather than in QA.QAF first: a deletion then
// leaves the old file whole or the new one, never marks without the compaction.
struct CompactChanges {
  std::vector<std::int32_t> left_out;                         // records not copied
  std::vector<std::pair<std::int32_t, std::int16_t>> codes;   // records copied with another code
};

enum class KeepBefore {
  Yes,          // the data file's keep hook is told before the copy takes its name
  AlreadyKept,  // the caller kept the state before it changed anything
};

// del_record: copies QA.QAF of the working directory along its chain, leaving out
// kind-4 records and those `changes` leaves out, into a temporary file beside it and
// renames that over QA.QAF (a file another program renamed over QA.QAF meanwhile is kept:
// kFileReplaced). Afterwards QA.QAF is open
// again under the name "QA.QAF" (also when Damaged, which is reported with the record
// number as caption, as the chain walk reports damage). Every record number may have
// changed: the caller walks the chain again before using one.
CompactResult del_record(DataFile& file, KeepBefore keep = KeepBefore::Yes, const CompactChanges& changes = {});

// Tells the data file's keep hook that QA.QAF of the working directory is about to be
// changed by a deletion, before a del_record(AlreadyKept).
void keep_before_marking(DataFile& file, std::string_view reason);

}  // namespace store

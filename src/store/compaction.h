// Compaction: the data file rewritten in chain order without the records marked for
// deletion, which renumbers every record.
#pragma once

#include "store/data_file.h"

namespace store {

enum class CompactResult {
  Done,     // QA.QAF now holds the compact copy
  Damaged,  // the chain never reached the last record or left the file: QA.QAF untouched
};

enum class KeepBefore {
  Yes,          // the data file's keep hook is told before the copy takes its name
  AlreadyKept,  // the caller kept the state before it marked the records
};

// del_record: copies QA.QAF of the working directory along its chain, leaving out
// kind-4 records, into a temporary file beside it and renames that over QA.QAF (a file
// another program renamed over QA.QAF meanwhile is kept: kFileReplaced). Afterwards QA.QAF is open
// again under the name "QA.QAF" (also when Damaged, which is reported with the record
// number as caption, as the chain walk reports damage). Every record number may have
// changed: the caller walks the chain again before using one.
CompactResult del_record(DataFile& file, KeepBefore keep = KeepBefore::Yes);

// Tells the data file's keep hook that QA.QAF of the working directory is about to have
// records marked for deletion in place, before a del_record(AlreadyKept).
void keep_before_marking(DataFile& file, std::string_view reason);

}  // namespace store

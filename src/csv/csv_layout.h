// One line of QA.CSV: seven unquoted fields separated by ",", written from a card and
// read back into one. The same layout serves the export and the import.
#pragma once

#include <string>
#include <string_view>

#include "store/quiz_record.h"

namespace csv {

// A line is built in a buffer of this many bytes; anything after it is cut off.
constexpr std::size_t kLineLimit = 255;

// The exported line of `rec` under the running class number `class_number`, without
// its CR LF: kind, class (right-aligned in 2, empty for class 0), attribute (a space
// for class 0), note (ten spaces when next is 1), title key, subject, and the body with
// each CR LF as two spaces (six spaces when it is empty). Cut to kLineLimit bytes.
std::string export_line(const store::QuizRecord& rec, int class_number);
// The same line appended to `out`, from a record where it lies: a whole export builds its
// lines in one buffer.
void append_export_line(std::string& out, const store::RecordView& rec, int class_number);

// True for a line that makes a new card: it begins with "2,".
inline bool is_record_line(std::string_view line) { return line.size() >= 2 && line[0] == '2' && line[1] == ','; }
// True for a line the import passes over: it begins with "1" or "3".
inline bool is_ignored_line(std::string_view line) { return !line.empty() && (line[0] == '1' || line[0] == '3'); }

// Fills code, note, title key, subject and body of `rec` (already blank-initialised by
// the caller) from a record line. The line is split at its first six commas; fields whose
// commas are missing are empty.
void read_record_line(std::string_view line, store::QuizRecord& rec);

}  // namespace csv

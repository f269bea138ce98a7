// Export(&E): the cards of a data file as comma-separated text in QA.CSV.
#pragma once

#include <optional>
#include <string>

#include "store/chain_index.h"
#include "store/data_file.h"

namespace csv {

// E1Click's question, which the front end asks before export_command where QA.CSV is
// there (Shift-JIS, with export_caption()); nothing where QA.CSV is not there.
std::optional<std::string> export_question(store::DataFile& file);
std::string export_caption();

// E1Click's command after its question: closes the data file, lets the user choose the
// data file to export, walks it into QA.CSV and opens QA.QAF again. On either cancel (the
// question answered Cancel: `go_on` false, or the dialog) the data file is opened again
// and its chain walked into `index`; a completed export leaves `index` as it was. Dialog,
// repaint and cursor go through file.host(). A walk that stops throws its ChainStop.
void export_command(store::DataFile& file, store::ChainIndex& index, bool go_on = true);

// The export itself, for the command and the command-line tool: opens `source_full_name`
// as the data file, writes `csv_full_name` (under a temporary name, renamed over it at the
// end), then closes the source and opens QA.QAF again. A walk stopped on a record of a
// wrong kind or on a damaged chain throws its store::ChainStop: the source is closed and
// not opened again, and QA.CSV is left as it was (the lines written before the stop go
// with the temporary file).
// With `utf8` the same lines are written in UTF-8 (no byte order mark), in the exact form
// of text/exact_utf8.h that the UTF-8 import reads back to the same bytes: each line is cut
// at 255 Shift-JIS bytes first; a byte that is no Shift-JIS character, such as the half of
// a double-byte character cut there, is written as U+EF00 plus the byte.
void export_file(store::DataFile& file, const std::string& source_full_name, const std::string& csv_full_name,
                 bool utf8 = false);

}  // namespace csv

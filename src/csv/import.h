// Import(&I): a new data file QA.QAF built from comma-separated text.
#pragma once

#include <optional>
#include <string>

#include "store/chain_index.h"
#include "store/data_file.h"
#include "os/file_layer.h"

namespace csv {

// FileInp's question, which the front end asks before import_command where QA.QAF is
// there (Shift-JIS, with import_caption()); nothing where QA.QAF is not there.
std::optional<std::string> import_question(store::DataFile& file);
std::string import_caption();
// The caption of the box that shows the count of cards made.
std::string import_count_caption();

// FileInp after its question: closes the data file, lets the user choose the text file,
// builds the new QA.QAF from it and opens QA.QAF, with the cursor busy. Returns the count
// of cards made when it ran to the end: the caller then shows it, puts the cursor back,
// shows the class list and walks the chain (I1Click). On either cancel (the question
// answered Cancel: `go_on` false, or the dialog) the data file is opened again and its
// chain walked into `index`, and the answer is nothing.
std::optional<int> import_command(store::DataFile& file, store::ChainIndex& index, bool go_on = true);

// The import itself: builds the data file at `target_full_name` from the text file
// `csv_full_name` and returns the number of cards made. The new file is written under a
// temporary name and renamed over the target only once the whole text has been read, so
// a failure (thrown as IoError) leaves the old data file as it was.
// `keep`, when given, is told before the new file takes the target's name.
int import_file(os::FileLayer& fs, const std::string& csv_full_name, const std::string& target_full_name,
                os::KeepHook* keep = nullptr);

// Where a UTF-8 text cannot be taken: the line (from 1, counted at every line end) and
// why (the character Shift-JIS cannot store, the bytes that are no UTF-8).
struct Unstorable {
  int line = 0;
  std::string why;
};

// The same import from the same layout written in UTF-8, in the exact form of
// text/exact_utf8.h: lines end at CR LF, CR or LF (a byte order mark at the start of the
// file is dropped), and each line is converted to Shift-JIS before the 255-byte cut, so
// that the cut and the fields' limits count Shift-JIS bytes. A line that cannot be
// converted refuses the whole file: nothing is written, `refused` tells where, and the
// answer is nothing.
std::optional<int> import_utf8_file(os::FileLayer& fs, const std::string& csv_full_name,
                                    const std::string& target_full_name, Unstorable& refused,
                                    os::KeepHook* keep = nullptr);

}  // namespace csv

// The command line's words: exit codes, bad usage and refusals, and the options a
// command takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "search/search_state.h"

namespace cli {

constexpr int kDone = 0;
constexpr int kReported = 1;
constexpr int kIoFailure = 2;
constexpr int kUsage = 64;

struct UsageError {
  std::string what;
};

// An edit the folder cannot take as given (a text over its field's limit, a character
// Shift-JIS cannot store, a row the listing does not have): told, and nothing written.
struct Refusal {
  std::string what;
};

// UTF-8 text of an argument in Shift-JIS; text it cannot store is bad usage.
std::string to_sjis(const std::string& utf8);
int to_int(const std::string& s);

// Shift-JIS text of one field of a card or of a class line, as given on the command line:
// refused when it holds a character Shift-JIS cannot store or is longer than `limit`
// bytes. With `lines`, a line break of the argument is stored as CR LF, as the entry
// dialog's memos store theirs.
std::string field_text(const std::string& utf8, const std::string& field, std::size_t limit, bool lines);

// What an option group of a command lets it take.
enum Takes : unsigned {
  kYes = 1,        // --yes
  kClass = 2,      // --class N
  kFilter = 4,     // --k1 --k2 --note --and --range --attrs --aimai
  kCardTexts = 8,  // --note --title --subject --body (the filter's note is then --find-note)
  kAttr = 16,      // --attr A
  kSetCode = 32,   // --set-class N --set-attr A
  kJson = 64,      // --json
  kUtf8 = 128,     // --utf8
  kEvery = 256,    // --all (every folder's backups)
  kFrom = 512,     // --from DIR (the backups of another folder)
  kAllRows = 1024, // --all (every row of a listing, past the grid's 5000)
};

// The fields an edit writes into a card, in Shift-JIS; what is not given is kept.
struct CardFields {
  std::optional<int> cls, attr;
  std::optional<std::string> note, title, subject, body;
};

struct Options {
  std::vector<std::string> positional;
  std::vector<int> numbers;  // ROW of show, N of preset and restore, the rows and classes of the edits
  bool help = false;  // --help or -h, which every command takes
  bool yes = false;
  bool json = false;
  bool utf8 = false;
  bool use_index = true;  // off with --no-index, which every command takes
  bool every_folder = false;        // --all of backups
  bool all_rows = false;            // --all of a listing
  std::optional<std::string> from;  // --from DIR
  std::optional<int> cls;
  search::SearchTexts texts;
  search::SearchState state;
  CardFields card;
};

Options parse(const std::vector<std::string>& args, unsigned takes);

}  // namespace cli

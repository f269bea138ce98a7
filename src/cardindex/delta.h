// The delta beside an index: what this program's own edits changed since the index was
// made, so that the index still serves the file they left. It names the index it follows
// (by the check of that index's head), the data file's stamp after the edit, the chain
// tables as the walk would find them, the end marker's record, the cards added since
// the index, each placed behind a path position of the index, in chain order, and the
// positions of the index whose cards were changed in place since.
//
// It is believed only for the file stamped as it names, and only when the edit that
// wrote it waited, before taking that stamp, until the file system's clock had passed
// the file's times (settled_ns): any later write then shows in a newer time. A writer
// that ignores the folder's hold and writes while an edit holds it races the edit
// itself, which reads the chain before it writes; nothing can vouch for the file then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardindex/file_stamp.h"
#include "os/file_layer.h"
#include "store/chain_index.h"

namespace cardindex {

// A card added since the index: it stands behind path position `after` of the index,
// after the cards added behind that position before it in this list.
struct Added {
  std::uint32_t after = 0;
  std::int32_t record = 0;
  friend bool operator==(const Added&, const Added&) = default;
};

struct Delta {
  std::uint64_t base_check = 0;  // the head check of the index it follows
  FileStamp stamp;               // the data file after the edit
  std::int64_t settled_ns = 0;   // a reading of the file system's clock past the file's times
  std::int32_t file_records = 0;
  std::int32_t walk_end = 0;  // the end marker's record
  store::ChainIndex chain;
  std::vector<Added> added;  // in chain order: `after` ascending
  std::vector<std::uint32_t> changed;  // ascending, each once
};

// Deltas hold at most this many cards, added and changed: a search reads each of them.
// An edit past it leaves the index to be made anew.
constexpr std::size_t kMostAdded = 4096;

std::string serialize(const Delta& d);
// Nothing for bytes that are not a whole, sound delta.
std::optional<Delta> parse_delta(std::string_view bytes);

// Reads the delta file at `path`; nothing when it is missing or not sound.
std::optional<Delta> read_delta(os::FileLayer& fs, const std::string& path);

// A delta holds for the file stamped `now` when it names that stamp, the file system
// keeps its own change time with times finer than a second, and both times lie before
// the clock reading the edit waited for.
bool delta_holds(const Delta& d, const FileStamp& now);

}  // namespace cardindex

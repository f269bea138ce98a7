// The in-memory index of the chain: where each class begins and ends, how many cards
// there are and which card is last. Rebuilt by a walk after every change of structure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/card_code.h"
#include "store/chain_stop.h"
#include "store/data_file.h"

namespace store {

struct ChainIndex {
  std::array<std::int32_t, kMaxClass + 2> class_first{};  // first card of class c, 0 = none
  std::array<std::int32_t, kMaxClass + 1> class_last{};   // last record counted with class c
  std::int32_t record_count = 0;                // cards reached, class at most 100
  std::int32_t last_chain_record = 0;           // the last such card in chain order

  void clear() { *this = ChainIndex{}; }
};

enum class WalkResult {
  NotOpen,      // no data file open: nothing done
  Loaded,       // the index describes the file
  ForeignFile,  // the header is not ours: the file is closed (a caller's note of a ChainStop)
  Damaged,      // a record linked to itself, a link outside the file, or a chain longer
                // than the file (a caller's note of a ChainStop)
};

// file_read_all: walks the chain of the open data file into `index`. NotOpen or Loaded;
// a foreign file (closed first) or a damaged chain throws its ChainStop, for the front
// end to show.
WalkResult file_read_all(DataFile& file, ChainIndex& index);
// The note a caller keeps of the walk a stop ended: ForeignFile or Damaged.
inline WalkResult walk_result(const ChainStop& stop) {
  return stop.kind() == StopKind::ForeignFile ? WalkResult::ForeignFile : WalkResult::Damaged;
}

// The four counts of the data file check.
struct CheckCounts {
  std::int32_t physical = 0;      // records in file order
  std::int32_t chain_length = 0;  // records along the chain, header and end marker included
  std::int32_t order_errors = 0;  // cards of a class below the highest seen before
  std::int32_t unknown = 0;       // records of no valid kind, class, attribute or link
};

// The four-pass check (reads only). Throws IoError when no data file is open.
CheckCounts check_data_file(DataFile& file);

// The four message texts of the check, in pass order (Shift-JIS), and their caption.
std::array<std::string, 4> check_texts(const CheckCounts& counts);
std::string check_caption();

}  // namespace store

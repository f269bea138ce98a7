// Making the index of a data file from what a sound walk of its chain found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cardindex/index_file.h"
#include "store/chain_index.h"

namespace cardindex {

struct WalkFound {
  const std::uint8_t* records = nullptr;  // the mapped file, record n at n * kRecordSize
  std::int32_t file_records = 0;
  const std::vector<std::int32_t>* path = nullptr;  // the chain from the header's next to its end
  store::ChainIndex chain;
  FileStamp stamp;          // the file as it was before the walk
  std::string origin;       // its full path
  std::int64_t made_ns = 0;  // when that stamp was taken
};

// The index of every card on the path that is not deleted, by path position.
Contents build(const WalkFound& found);

}  // namespace cardindex

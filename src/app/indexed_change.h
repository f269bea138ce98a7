// A card written over in place (Modify that keeps its class) while the search index
// serves the file: the index told of it through its delta, so that the next command is
// served by the index too instead of walking the chain.
#pragma once

#include <cstdint>
#include <optional>

#include "app/program.h"
#include "cardindex/delta.h"

namespace app {

class IndexedChange {
 public:
  // Before card `record` is written over with class `new_class` (the record buffer holds
  // it as read): nothing where no index serves the file or the write would move the
  // card to another class.
  static std::optional<IndexedChange> before(Program& p, std::int32_t record, int new_class);
  // After the write: the index told of it.
  void after(Program& p);

 private:
  cardindex::Delta delta_;
  std::int64_t started_ = 0;  // the coarse clock before the write
};

}  // namespace app

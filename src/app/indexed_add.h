// Add and Insert without following the chain: the blank card written where the search index that
// serves the open data file says the listed class ends, the chain tables worked out as
// the walk would find them, and the index told of the card afterwards through its delta,
// so that the next command is served by the index too. An edit then reads a handful of
// records instead of the whole file.
#pragma once

#include <cstdint>
#include <optional>

#include "app/program.h"
#include "edit/listing_state.h"
#include "cardindex/delta.h"

namespace app {

class IndexedAdd {
 public:
  // Add's blank-card step (edit::append_step's writes, in its order) for the class
  // st.current_class, which needs no listing: nothing, and nothing written, where no
  // index serves the file, or the chain's end or the class's end is not one this plan
  // handles (a class whose first record is no card of it, the record before the end marker
  // left over by an edit given up, an end marker that is not the file's last record),
  // or the records read do not link as the index says. The new card is then the
  // program's record_count.
  static std::optional<IndexedAdd> append(Program& p, edit::ListingState& st);
  // Insert's blank-card step (edit::insert_step's writes) before the card of listed row
  // r: the same, and nothing for row 1 or behind the class's last record.
  static std::optional<IndexedAdd> insert(Program& p, edit::ListingState& st, int r);
  // After the new card's fill: the index told of it.
  void finish(Program& p);

 private:
  struct Start {
    cardindex::SearchIndex::ChainEnd end;
    int cls;  // the new card's class
  };
  // The chain's end from the index, where a new card can go there.
  static std::optional<Start> start(Program& p, const edit::ListingState& st);
  // The blank card written behind record `after` (the record before the end marker when
  // `at_end`), the tables worked out and the delta readied; nothing, and nothing
  // written, where the records read do not link as the index says.
  static std::optional<IndexedAdd> place(Program& p, edit::ListingState& st, const Start& s, std::int32_t after,
                                         bool at_end);

  cardindex::Delta delta_;
  std::int64_t started_ = 0;  // the coarse clock before the first write
};

}  // namespace app

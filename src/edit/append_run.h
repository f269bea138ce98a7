// Many Adds in a row, planned on one walk of the chain instead of one walk each: every
// card goes where the Add step puts it (behind the last card of its class, the end marker
// one record further on), holds what the entry dialog's OK writes, and the records are
// written together once the whole run is planned and the planned chain is found to keep
// every card. Nothing is written before then.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "edit/chain_plan.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "store/quiz_record.h"

namespace edit {

class AppendRun {
 public:
  // Follows the chain once. The run can be planned only on a chain in class order that
  // ends at the end marker on the file's last record, as the program writes it; on any
  // other the Adds are made one at a time (usable() is false).
  AppendRun(store::DataFile& file, const store::ChainIndex& index);

  bool usable() const { return usable_; }
  // True when a listing of class `cls` (1 to 100) with attributes 1 to 3 checked shows a
  // card, as the chain stands with the cards planned so far: Add needs a listed row.
  bool listed(int cls) const { return cls >= 1 && cls <= store::kMaxClass && listed_[static_cast<std::size_t>(cls)]; }
  // A card of class `cls` behind the last of its class, as the Add step writes its blank
  // card; `fill` is the entry dialog's OK on it. Answers its record.
  std::int32_t add(int cls, const std::function<void(store::QuizRecord&)>& fill);
  // The planned chain keeps every card (else the store::ChainStop of the damage is thrown
  // and nothing is written); then the records are written, the file grown first.
  void commit();

 private:
  store::QuizRecord record(std::int32_t n);
  std::int32_t next_of(std::int32_t n) const;

  store::DataFile& file_;
  ChainPlan plan_;
  bool usable_ = false;
  std::int32_t end_ = -1;         // the end marker as planned
  std::int32_t before_end_ = -1;  // the record linked to it
  std::array<std::int32_t, store::kMaxClass + 1> last_card_{};  // what a card of the class goes behind
  std::array<bool, store::kMaxClass + 1> listed_{};
  std::map<std::int32_t, store::QuizRecord> planned_;            // by record, as they are to be
};

}  // namespace edit

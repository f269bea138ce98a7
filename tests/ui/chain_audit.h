// An independent look at a data file's bytes, for the editing tests: the chain followed
// from the header as the file says, apart from anything the program keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/quiz_record.h"

namespace ui_test {

struct ChainAudit {
  std::vector<store::QuizRecord> records;  // in file order
  std::vector<std::int32_t> chain;         // from the header on, each record once
  bool loops = false;                      // a record met again
  bool leaves_file = false;                // a link outside the file
  bool ends_at_end_marker = false;
  int unknown = 0;                         // records the check counts as unknown

  // The cards (kind 2) along the chain.
  std::vector<std::int32_t> cards() const;
  // The cards of class c along the chain, in chain order.
  std::vector<std::int32_t> cards_of(int c) const;
  // The cards of the file that the chain does not reach.
  std::vector<std::int32_t> unreached_cards() const;
};

ChainAudit audit(const std::string& bytes);

}  // namespace ui_test

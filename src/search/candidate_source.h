// What a keyword search needs of its records, and a source of the records that may
// have it: the listing then reads only those instead of every card on the chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/data_file.h"

namespace search {

// A keyword looked for in a record: in its note, or in its body or subject. `bytes` is
// the keyword as the compare looks for it (Keyword::view).
struct KeywordTerm {
  bool in_note = false;
  std::string bytes;
};

// A record can pass the filter only when, for some clause, it holds every term of it.
struct KeywordNeeds {
  std::vector<std::vector<KeywordTerm>> any_of;
  bool folded = false;  // the texts are compared folded
};

// The records that may pass, in chain order, told one by one as the listing asks for
// them (a full grid asks for no more): record(i), i < count, is the i-th of them, or
// nothing when the source finds it cannot tell after all. walk_end is the record the
// listing's walk ends on when it runs to the end of the chain.
struct Candidates {
  std::size_t count = 0;
  std::function<std::optional<std::int32_t>(std::size_t)> record;
  std::int32_t walk_end = 0;
};

class CandidateSource {
 public:
  virtual ~CandidateSource() = default;
  // Every record on the chain of the open data file that holds what `needs` asks, and
  // perhaps others; nothing when the source cannot tell for this file or these terms.
  virtual std::optional<Candidates> candidates(store::DataFile& file, const KeywordNeeds& needs) = 0;
};

}  // namespace search

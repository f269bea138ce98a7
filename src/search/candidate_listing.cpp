#include "search/candidate_listing.h"

namespace search {

bool list_candidates(CandidateSource& source, store::DataFile& file, const RecordFilter& filter,
                     const std::function<bool(std::int32_t)>& add_row) {
  const std::optional<KeywordNeeds> needs = filter.needs();
  if (!needs) return false;
  const std::optional<Candidates> found = source.candidates(file, *needs);
  if (!found) return false;
  const std::int32_t total = file.file_records();
  for (const std::int32_t n : found->records) {
    if (n < 0 || n >= total) return false;
  }
  if (found->walk_end < 0 || found->walk_end >= total) return false;
  for (const std::int32_t n : found->records) {
    const store::RecordView rec = file.look(n);
    if (rec.kind() == store::kDeleted || !filter.passes(rec)) continue;
    file.settle();
    if (add_row(n)) return true;
  }
  // The walk ran to the end of the chain: the buffer holds the record it ended on.
  file.look(found->walk_end);
  file.settle();
  return true;
}

}  // namespace search

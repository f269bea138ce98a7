#include "search/candidate_listing.h"

#include <vector>

#include "search/listing.h"

namespace search {

bool list_candidates(CandidateSource& source, store::DataFile& file, const RecordFilter& filter,
                     const std::function<bool(std::int32_t)>& add_row, std::size_t max_rows) {
  const std::optional<KeywordNeeds> needs = filter.needs();
  if (!needs) return false;
  const std::optional<Candidates> found = source.candidates(file, *needs);
  if (!found) return false;
  const std::int32_t total = file.file_records();
  if (found->walk_end < 0 || found->walk_end >= total) return false;
  // The passing records first, so that a source that fails halfway leaves nothing listed.
  std::vector<std::int32_t> passing;
  for (std::size_t i = 0; i < found->count && passing.size() < max_rows; ++i) {
    const std::optional<std::int32_t> n = found->record(i);
    if (!n || *n < 0 || *n >= total) return false;
    const store::RecordView rec = file.look(*n);
    if (rec.kind() != store::kDeleted && filter.passes(rec)) passing.push_back(*n);
  }
  // What was tested was the file's bytes (else IoError, as the walk ends).
  file.confirm_reads();
  for (const std::int32_t n : passing) {
    file.look(n);
    file.settle();
    if (add_row(n)) return true;
  }
  // The walk ran to the end of the chain: the buffer holds the record it ended on.
  file.look(found->walk_end);
  file.settle();
  file.confirm_reads();
  return true;
}

}  // namespace search

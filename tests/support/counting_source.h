// A candidate source that passes the searches on to another and counts those it served.
#pragma once

#include <optional>

#include "search/candidate_source.h"

namespace testing_support {

class CountingSource : public search::CandidateSource {
 public:
  explicit CountingSource(search::CandidateSource& inner) : inner_(inner) {}
  std::optional<search::Candidates> candidates(store::DataFile& file, const search::KeywordNeeds& needs) override {
    std::optional<search::Candidates> found = inner_.candidates(file, needs);
    served += found.has_value();
    return found;
  }
  int served = 0;

 private:
  search::CandidateSource& inner_;
};

}  // namespace testing_support

// Data files of random cards for the index tests, and the listing of a search with and
// without the index, to hold one against the other.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/scripted_host.h"
#include "search/listing.h"
#include "os/file_layer.h"
#include "os/file_layer.h"
#include "support/counting_source.h"
#include "support/work_dir.h"

namespace index_test {

using Counting = testing_support::CountingSource;

struct Search {
  search::SearchTexts texts;
  search::SearchState state;
  int current_class = 0;
  std::string describe() const;
};

class IndexFiles : public testing_support::InWorkDir {
 protected:
  IndexFiles();

  // QA.QAF with `cards` random cards over a few classes, some deleted, a fifth of them
  // lying behind the others and linked in from elsewhere. Words come from a small
  // vocabulary of every kind of text the compare meets.
  void write_random_file(std::mt19937& rng, int cards);
  // A random search of that vocabulary: one or two keywords, a note, AND or OR, folding,
  // attributes, range, tags.
  Search random_search(std::mt19937& rng) const;
  // Changes the texts of one card in place, as another program might.
  void change_a_card(std::mt19937& rng, std::int32_t record);

  // Start-up of a fresh program on QA.QAF with the index in `cache`; `later_ns` is added
  // to the clock the index is made by (so that a file just written is not too new).
  std::unique_ptr<app::Program> start(std::int64_t later_ns = 10'000'000'000, os::FileLayer& fs = os::posix_file_layer());
  // Start-up, then the index made now, as the tool makes it after a command.
  void start_and_make();

  std::vector<search::ListedRow> list(app::Program& p, const Search& s, search::CandidateSource* source);
  // The same search by the walk and through the index of `p`; true when the index
  // served it.
  bool same_as_walk(app::Program& p, const Search& s);

  std::string cache;
  host::ScriptedHost host;
  std::vector<std::string> words;
};

}  // namespace index_test

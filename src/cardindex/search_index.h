// The search index beside the chain: a file in the user's cache folder, made from a
// sound walk of a data file, that start-up reads instead of walking the chain again
// and that a keyword search asks for the cards that may hold its keywords. It is only
// believed while it provably belongs to the data file as it is now (file_stamp.h);
// otherwise it is made again, behind the work, from the next walk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cardindex/file_stamp.h"
#include "cardindex/index_file.h"
#include "search/candidate_source.h"
#include "store/chain_index.h"
#include "store/data_file.h"

namespace cardindex {

// $XDG_CACHE_HOME/mogura, else ~/.cache/mogura; nothing when neither can be told.
std::optional<std::string> default_cache_dir();

class SearchIndex : public search::CandidateSource {
 public:
  // `clock` tells the time of the file system's clock (now_ns); the index is made, and
  // judged, by it.
  explicit SearchIndex(std::string cache_dir, std::function<std::int64_t()> clock = now_ns)
      : dir_(std::move(cache_dir)), clock_(std::move(clock)) {}

  // Start-up from the index: when one of the open data file holds, `chain` is what the
  // walk would find and the record buffer holds the record the walk would end on.
  bool restore(store::DataFile& file, store::ChainIndex& chain);
  // Around a walk of the open data file: the file's stamp just before, and what the walk
  // found; a sound walk of a file without an index that holds makes a new one due.
  void before_walk(store::DataFile& file);
  void walked(store::DataFile& file, const store::ChainIndex& chain, store::WalkResult result);
  // Makes the index that is due in a process of its own, which the caller does not wait
  // for. Output to be kept must be flushed before.
  void build_behind(store::DataFile& file, const store::ChainIndex& chain);
  // Makes the index that is due now; true when it was written.
  bool build_now(store::DataFile& file, const store::ChainIndex& chain);

  std::optional<search::Candidates> candidates(store::DataFile& file, const search::KeywordNeeds& needs) override;

  // Where the index of the file with this identity is kept.
  std::string path_for(std::uint64_t dev, std::uint64_t ino) const;

 private:
  // The open data file as it is now, when that is the file at its name.
  std::optional<FileStamp> open_file_stamp(store::DataFile& file);
  // The index view of the open data file, when it holds for the file as it is now.
  const IndexView* holding(store::DataFile& file);
  std::optional<std::vector<std::uint32_t>> term_positions(const search::KeywordTerm& term, bool folded);
  void drop_damaged();
  // Removes the indexes beside `own` that can serve no file any more: unreadable ones,
  // and those whose data file's path names another file now, or none.
  void sweep(const std::string& own) const;
  // True, once, when an index is due and the file is still as the walk found it.
  bool still_due(store::DataFile& file);
  // Writes the index of what the walk found, the records read at `records`, unless
  // read_soundly() says afterwards that they were not the file's; true when written.
  bool make(const std::uint8_t* records, store::DataFile& file, const store::ChainIndex& chain,
            const std::function<bool()>& read_soundly);

  std::string dir_;
  std::function<std::int64_t()> clock_;
  std::optional<IndexView> view_;
  std::string view_path_;
  std::optional<FileStamp> before_;
  std::string before_path_;
  std::int64_t before_made_ = 0;
  bool due_ = false;
};

}  // namespace cardindex

// The search index beside the chain: a file in the user's cache folder, made from a
// sound walk of a data file, that start-up reads instead of walking the chain again
// and that a keyword search asks for the cards that may hold its keywords. It is only
// believed while it provably belongs to the data file as it is now (file_stamp.h);
// otherwise it is made again, behind the work, from the next walk, by the index maker:
// this program's `mogura --make-index`, started as a program of its own, which walks the
// file once more beside whoever holds it and writes the index only when the file stayed
// as it was. Every file of the index goes through the data file's file layer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cardindex/delta.h"
#include "cardindex/file_stamp.h"
#include "cardindex/index_file.h"
#include "search/candidate_source.h"
#include "store/chain_index.h"
#include "store/data_file.h"

namespace cardindex {

// $XDG_CACHE_HOME/mogura, else ~/.cache/mogura; nothing when neither can be told.
std::optional<std::string> default_cache_dir();

// The delta beside the index at `index_path` (its name with .delta for .idx).
std::string delta_path_for(const std::string& index_path);

class SearchIndex : public search::CandidateSource {
 public:
  // `clock` tells the time of the file system's clock (now_ns); the index is made, and
  // judged, by it.
  explicit SearchIndex(std::string cache_dir, std::function<std::int64_t()> clock = now_ns)
      : dir_(std::move(cache_dir)), clock_(std::move(clock)) {}
  ~SearchIndex();
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  // The `mogura` executable that makes indexes behind the work; none: nothing is made behind.
  void make_behind_with(std::string maker) { maker_ = std::move(maker); }
  // Called at each step of the making (1: the maker's lock taken; 2: half the index
  // written; 3: all of it written, not yet under its name; 4: under its name, the old
  // ones not yet swept), so that a test can end the maker there.
  void at_each_step(std::function<void(int)> step) { step_ = std::move(step); }

  // Start-up from the index: when one of the open data file holds, `chain` is what the
  // walk would find and the record buffer holds the record the walk would end on.
  bool restore(store::DataFile& file, store::ChainIndex& chain);
  // Around a walk of the open data file: the file's stamp just before, and what the walk
  // found; a sound walk of a file without an index that holds makes a new one due.
  void before_walk(store::DataFile& file);
  void walked(store::DataFile& file, const store::ChainIndex& chain, store::WalkResult result);
  // Starts the maker on the open data file when an index is due, and does not wait for it.
  void build_behind(store::DataFile& file, const store::ChainIndex& chain);
  // Makes the index that is due now; true when it was written.
  bool build_now(store::DataFile& file, const store::ChainIndex& chain);
  // The maker's work on `file`, opened beside its holder (DataFile::Use::Beside): when no
  // index holds, its pages are written out, it is walked, and the index of that walk is
  // written unless the file changed meanwhile. The data file is closed before the index
  // is made, so that nothing of it is held while the maker works. True when written.
  bool make_here(store::DataFile& file, store::ChainIndex& chain);

  std::optional<search::Candidates> candidates(store::DataFile& file, const search::KeywordNeeds& needs) override;

  // An edit that adds a card, planned on the index instead of on a walk. The chain's end
  // as the index that serves the open data file tells it: the end marker's record and the
  // record before it; nothing when no index serves the file.
  struct ChainEnd {
    std::int32_t end_marker = 0, before_end = 0;
  };
  std::optional<ChainEnd> chain_end(store::DataFile& file);
  // The delta the index will need once a card is written at `card` behind record `after`
  // (which the index's chain holds), the end marker moved one record on: nothing when the
  // index does not serve the file, does not hold `after`, or the delta would be too long.
  // `last_card_after` tells whether the chain's last card (`last_card`) stands behind
  // `after` (or is it), as the new tables need.
  std::optional<Delta> delta_with_card(store::DataFile& file, std::int32_t after, std::int32_t card,
                                       std::int32_t last_card, bool& last_card_after);
  // The delta the index will need once card `record` is written over in place (its
  // class, and so the chain and its tables, kept): nothing when the index does not serve
  // the file or does not hold the card.
  std::optional<Delta> delta_with_change(store::DataFile& file, std::int32_t record);
  // After the edit's writes (begun at coarse clock reading `started_ns`): the delta, with
  // the chain tables the walk would find, kept beside the index for the file as the
  // writes left it. Without it (a clock that cannot vouch, a write that failed), the
  // file no longer matches any index and the next start-up walks.
  bool keep_delta(store::DataFile& file, Delta delta, std::int64_t started_ns);

  // Where the index of the file with this identity is kept.
  std::string path_for(std::uint64_t dev, std::uint64_t ino) const;

 private:
  // The open data file as it is now, when that is the file at its name.
  std::optional<FileStamp> stamp_of_open_file(store::DataFile& file);
  // The index view of the open data file, when it holds for the file as it is now.
  const IndexView* holding(store::DataFile& file);
  std::optional<std::vector<std::uint32_t>> term_positions(const search::KeywordTerm& term, bool folded);
  void drop_damaged();
  // The candidates at `positions` of the index, and every card added since, in chain order.
  void candidates_with_delta(std::vector<std::uint32_t> positions, search::Candidates& out);
  // Removes the indexes beside `own` that can serve no file any more: unreadable ones,
  // and those whose data file's path names another file now, or none.
  void sweep(os::FileLayer& fs, const std::string& own) const;
  // True, once, when an index is due and the file is still as the walk found it.
  bool still_due(store::DataFile& file);
  // Writes the index of what the walk found, the records read at `records`, unless
  // read_soundly() says afterwards that they were not the file's; true when written.
  bool make(os::FileLayer& fs, const std::uint8_t* records, std::int32_t file_records, const store::ChainOrder& path,
            const store::ChainIndex& chain, const std::function<bool()>& read_soundly);
  void step(int n) const {
    if (step_) step_(n);
  }

  std::string dir_;
  std::function<std::int64_t()> clock_;
  std::string maker_;
  int maker_pid_ = -1;
  std::function<void(int)> step_;
  os::FileLayer* view_fs_ = nullptr;
  std::optional<IndexView> view_;
  std::string view_path_;
  // The delta through which the view serves the file, when it is not the file the index
  // was made of.
  std::optional<Delta> delta_;
  std::optional<FileStamp> before_;
  std::string before_path_;
  std::int64_t before_made_ = 0;
  bool due_ = false;
};

}  // namespace cardindex

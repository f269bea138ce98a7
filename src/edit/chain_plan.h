// An edit's writes, planned before any is made. The chain as the writes would leave it is
// followed on the links first: it must reach every card the chain reaches now (but those
// the edit deletes) and the edit's new card, end at the end marker and not loop. Only
// then is the space reserved and are the records written, in the order the edit planned
// them, which keeps every card reachable after each single write.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "store/chain_index.h"
#include "store/compaction.h"
#include "store/data_file.h"
#include "store/record_links.h"

namespace edit {

class ChainPlan {
 public:
  // Follows the chain as it stands, from the header.
  explicit ChainPlan(store::DataFile& file);

  // The records from the header on, in chain order, as far as the chain goes.
  const std::vector<std::int32_t>& order() const { return order_; }
  // The links of record n as they stand.
  store::RecordLink now(std::int32_t n) const;
  // True when the chain reaches record n.
  bool reached(std::int32_t n) const { return n >= 0 && n < total_ && seen_[static_cast<std::size_t>(n)]; }
  // The record whose link leads to n on the chain, -1 when n is not reached or is the header.
  std::int32_t before(std::int32_t n) const;
  // The record a card of class `cls` goes behind to stand last in its class: the last one
  // before the first card of a higher class or the end marker, passing over record
  // `passing_over`. In a chain in class order, the end of that class's run.
  std::int32_t end_of_run(int cls, std::int32_t passing_over = -1) const;
  // The end marker the chain ends at, -1 when it does not end at one.
  std::int32_t end_marker() const { return end_; }

  // The chain ends at the end marker, where a new card goes, without a loop or a link
  // outside the file. Otherwise the store::ChainStop of the damage is thrown.
  void ready_for_a_new_card(const store::ChainIndex& index);
  // The chain can be compacted: it ends at the end marker, or where the end marker is missing
  // (on the physically last record, or at a link just past it), which compaction puts back.
  // Otherwise the store::ChainStop of the damage is thrown.
  void ready_for_compaction();

  // The `next` of record n as the writes planned so far leave it.
  std::int32_t planned_next(std::int32_t n) const { return planned(n).next; }

  // Planned writes, made in the order given. `rec` is the whole record to write at n.
  void write(std::int32_t n, const store::QuizRecord& rec);
  // Record n as it stands (or as planned so far) with another `next`.
  void relink(std::int32_t n, std::int32_t next);
  // Record n with another code; kind and links stay.
  void recode(std::int32_t n, std::int16_t code);
  // Card n is deleted (marked, with its body blank, when committed).
  void drop(std::int32_t n);
  // A new card where the end marker stands, linked in behind record `after`, and the end
  // marker one record further on. make_card turns the old end marker's record into the
  // card (its links are set here). The end marker goes first and the old end marker is
  // passed over before the card takes its place, so that no write leaves a card behind a
  // loop or off the chain.
  void new_card_behind(std::int32_t after, const std::function<void(store::QuizRecord&)>& make_card);

  // After the writes the file is cut back to `records` records: those past it were only
  // a stepping stone.
  void cut_back_to(std::int32_t records) { cut_back_to_ = records; }

  // The record of the new card, -1 when none is planned.
  std::int32_t new_card() const { return fresh_; }

  // The planned chain keeps every card; otherwise the store::ChainStop of the damage is
  // thrown (its record: where the planned chain goes wrong or the card it would lose). With
  // `compaction_follows`, a chain whose end marker is missing passes too.
  void keeps_every_card(bool compaction_follows = false);
  // Reserves the space of records past the end of the file, then writes.
  void commit();
  // The planned deletions and new codes, for compaction to make in its copy instead.
  store::CompactChanges compaction_changes() const;

 private:
  struct Walk {
    std::vector<std::int32_t> order;
    std::vector<std::uint8_t> seen;
    std::int32_t end = -1;         // the end marker reached
    std::int32_t damage = -1;      // the record whose link loops or leaves the file
    bool end_missing = false;      // ended on the last record, or one past it, without an end marker
  };
  enum class Change { Whole, Code, Drop };
  struct Step {
    std::int32_t record;
    Change change;
    std::int16_t code;
    std::size_t whole;  // index into wholes_
  };

  template <typename Cursor, typename Visit>
  static Walk follow(Cursor& walk, Visit visit);
  store::RecordLink planned(std::int32_t n) const;
  // The record as planned so far, or as it stands.
  store::QuizRecord current(std::int32_t n);
  std::int32_t planned_total() const;

  store::DataFile& file_;
  std::int32_t total_;
  std::vector<store::RecordLink> links_;  // of the records the chain reaches, by record
  std::vector<std::int32_t> order_;
  std::vector<std::uint8_t> seen_;
  std::int32_t end_ = -1;
  std::int32_t damage_ = -1;
  bool end_missing_ = false;

  std::vector<Step> steps_;
  std::vector<store::QuizRecord> wholes_;
  std::unordered_map<std::int32_t, std::size_t> latest_whole_;  // record -> wholes_ index
  std::vector<std::uint8_t> dropped_;
  std::int32_t cut_back_to_ = -1;
  std::int32_t slot_ = -1;      // where a new card goes
  std::int32_t fresh_ = -1;     // the new card
  bool unplaced_ = false;       // a new card had no record to be linked behind
  std::int32_t unplaced_at_ = -1;
};

}  // namespace edit

// The one bounded walk of the chain. Every walk of the data file (start-up, the check,
// the listing, export, compaction, the editing steps and their plans) follows the links
// through a chain cursor, which never leaves the file and never loops: it takes at most
// as many steps as the file has records from its start (or from its last jump), and tells
// the damage that ends a walk, with the record number the message shows (a ChainStop).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/chain_stop.h"
#include "store/data_file.h"
#include "store/record_links.h"

namespace store {

enum class ChainDamage {
  None,
  SelfLink,      // the record stood on links to itself
  Loop,          // the record stood on links to one the walk has stood on
  OutsideFile,   // the record stood on links outside the file
  BoundReached,  // as many steps as the file has records, and still no end
};

// Where a chain ends, as the record a walk stands on tells it: the one rule of every walk.
enum class ChainEnd {
  None,        // the chain goes on
  EndMarker,   // the end marker, anywhere but at the header (record 0, which starts the chain)
  LastRecord,  // the physically last record: nothing lies behind it to go on to
  PastLast,    // a link to just past the last record, where a lost end marker would stand
};

// The links of the data file as they stand: what the ordinary walks follow.
struct FileLinks {
  DataFile& file;
  RecordLink operator()(std::int32_t n) const { return file.link(n); }
};

// Leaves record_buffer and the position holding `record` (none: -1), as a walk that read
// it last would have left them, then ends the walk in an I/O error where what it read was
// not the file's bytes (DataFile::confirm_reads).
void settle_walk(DataFile& file, std::int32_t record);

// A walk of `total` records whose links come from `Links` (a call with the record number
// giving its RecordLink): the file's own, or the links an edit plans laid over them.
template <typename Links>
class BasicChainCursor {
 public:
  // A walk that is to read `start` first, the record that `holder` links to (the header,
  // 0, for a walk from the header's `next`; a start that no record links to is its own
  // holder).
  BasicChainCursor(DataFile& file, Links links, std::int32_t total, std::int32_t start, std::int32_t holder)
      : file_(file), links_(std::move(links)), total_(total), at_(holder), target_(start) {}

  // Steps onto the record the walk reads next: the link of the one stood on, or where
  // jump_to() pointed. False, with the damage set, when that lies outside the file or the
  // bound is reached; the cursor then stays where it stood.
  bool step() {
    if (target_ < 0 || target_ >= total_) return fail(ChainDamage::OutsideFile, at_);
    if (steps_ >= total_) return fail(ChainDamage::BoundReached, target_);
    at_ = target_;
    ++steps_;
    stood_ = true;
    link_ = links_(at_);
    target_ = next_after(at_, link_.next);
    return true;
  }
  // The record stood on (the holder before the first step) and its links.
  std::int32_t at() const { return at_; }
  const RecordLink& link() const { return link_; }
  std::int32_t total() const { return total_; }
  // Where the next step goes, and whether the cursor has stood on a record yet.
  std::int32_t target() const { return target_; }
  bool stood() const { return stood_; }
  // Where the chain ends, asked of the record stood on (None before the first step).
  // The end marker ends a sound chain. A chain ending at the last record or linking past
  // it has lost its end marker: the walks that copy or plan the chain put it back; those
  // that load or list end at the last record, and a link past it is damage at their next
  // step (outside the file).
  ChainEnd end() const {
    if (!stood_) return ChainEnd::None;
    if (at_ != 0 && link_.kind == kEndMarker) return ChainEnd::EndMarker;
    if (at_ == total_ - 1) return ChainEnd::LastRecord;
    if (target_ == total_) return ChainEnd::PastLast;
    return ChainEnd::None;
  }
  // end() is EndMarker or LastRecord: what the walks that load or list stop at.
  bool at_end() const {
    const ChainEnd e = end();
    return e == ChainEnd::EndMarker || e == ChainEnd::LastRecord;
  }
  // True for the physically last record: a walk that jumps ends where its jump lands there.
  bool is_last(std::int32_t record) const { return record == total_ - 1; }

  // The next step goes to `record` instead of along the link, and the bound counts anew.
  void jump_to(std::int32_t record) {
    target_ = record;
    steps_ = 0;
  }
  // True, with the damage set, when the record stood on links to itself: the walks that
  // load or list stop there, instead of taking it again and again up to the bound.
  bool self_linked() { return target_ == at_ && !fail(ChainDamage::SelfLink, at_); }
  // True, with the damage set, when the next step goes to a record the walk has stood on
  // (marked in `seen`, by record): a walk that keeps what it passed tells a loop at the
  // record that closes it, before the bound would.
  bool revisits(const std::vector<std::uint8_t>& seen) {
    return target_ >= 0 && target_ < total_ && seen[static_cast<std::size_t>(target_)] != 0 &&
           !fail(ChainDamage::Loop, at_);
  }

  ChainDamage damage() const { return damage_; }
  // The record the damage is reported with: the record linked to itself, closing a loop
  // or holding the link outside the file, or the record the bound was reached at.
  std::int32_t damage_record() const { return damage_record_; }
  // What ended the walk, for the walk to throw: the damage at damage_record().
  ChainStop stop() const { return ChainStop::damage(damage_record_); }
  // Leaves record_buffer and the position as a walk that read each record it stood on
  // would have left them: holding the last one (see settle_walk).
  void settle() { settle_walk(file_, stood_ ? at_ : -1); }

 private:
  bool fail(ChainDamage damage, std::int32_t record) {
    damage_ = damage;
    damage_record_ = record;
    return false;
  }

  DataFile& file_;
  Links links_;
  std::int32_t total_;
  std::int32_t at_;
  std::int32_t target_;
  std::int32_t steps_ = 0;
  RecordLink link_{};
  ChainDamage damage_ = ChainDamage::None;
  std::int32_t damage_record_ = 0;
  bool stood_ = false;
};

// The walk of the data file's own links, over all its records.
class ChainCursor : public BasicChainCursor<FileLinks> {
 public:
  ChainCursor(DataFile& file, std::int32_t start, std::int32_t holder)
      : BasicChainCursor(file, FileLinks{file}, file.file_records(), start, holder) {}
};

}  // namespace store

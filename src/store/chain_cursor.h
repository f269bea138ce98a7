// The one bounded walk of the chain. Every walk of the data file (start-up, the check,
// the listing, export, compaction, the editing steps) follows the links through a
// ChainCursor, which never leaves the file and never loops: it takes at most as many
// steps as the file has records from its start (or from its last jump), and tells the
// damage that ends a walk, with the record number the message shows.
#pragma once

#include <cstdint>

#include "store/data_file.h"
#include "store/record_links.h"

namespace store {

enum class ChainDamage {
  None,
  SelfLink,      // the record stood on links to itself
  OutsideFile,   // the record stood on links outside the file
  BoundReached,  // as many steps as the file has records, and still no end
};

class ChainCursor {
 public:
  // A walk of `file` that is to read `start` first, the record that `holder` links to
  // (the header, 0, for a walk from the header's `next`; a start that no record links to
  // is its own holder).
  ChainCursor(DataFile& file, std::int32_t start, std::int32_t holder);

  // Steps onto the record the walk reads next: the link of the one stood on, or where
  // jump_to() pointed. False, with the damage set, when that lies outside the file or the
  // bound is reached; the cursor then stays where it stood.
  bool step() {
    if (target_ < 0 || target_ >= total_) return fail(ChainDamage::OutsideFile, at_);
    if (steps_ >= total_) return fail(ChainDamage::BoundReached, target_);
    at_ = target_;
    ++steps_;
    stood_ = true;
    link_ = file_.link(at_);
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

  // The next step goes to `record` instead of along the link, and the bound counts anew.
  void jump_to(std::int32_t record) {
    target_ = record;
    steps_ = 0;
  }
  // True, with the damage set, when the record stood on links to itself: the walks that
  // load or list stop there, instead of taking it again and again up to the bound.
  bool self_linked() { return target_ == at_ && !fail(ChainDamage::SelfLink, at_); }

  ChainDamage damage() const { return damage_; }
  // The record the damage is reported with: the record linked to itself or holding the
  // link outside the file, or the record the bound was reached at.
  std::int32_t damage_record() const { return damage_record_; }
  // Shows the damage message for the damage that ended the walk.
  void report() const;
  // Leaves record_buffer and the position as a walk that read each record it stood on
  // would have left them: holding the last one. Then ends the walk in an I/O error where
  // what it read was not the file's bytes (DataFile::confirm_reads).
  void settle();

 private:
  bool fail(ChainDamage damage, std::int32_t record) {
    damage_ = damage;
    damage_record_ = record;
    return false;
  }

  DataFile& file_;
  std::int32_t total_;
  std::int32_t at_;
  std::int32_t target_;
  std::int32_t steps_ = 0;
  RecordLink link_{};
  ChainDamage damage_ = ChainDamage::None;
  std::int32_t damage_record_ = 0;
  bool stood_ = false;
};

// The damage message of every walk and editing step, with `record` as its caption.
void report_damage(DataFile& file, std::int32_t record);

}  // namespace store

// What stopped a walk of the chain: damage at a record, or a header of no kind this
// program writes (the file is not one of its data files). The walks throw it and end;
// the front ends show its message (the forms in a message box through the Host port,
// `mogura` on standard error with exit code 1), each where the command it ended stops.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace store {

// A message box's text and caption (Shift-JIS).
struct Message {
  std::string text;
  std::string caption;
};

// The damage message of every walk and editing step, with `record` as its caption. With
// `compaction_mends` (a chain that ends without its end marker, which compaction puts
// back), it says so.
Message damage_message(std::int32_t record, bool compaction_mends = false);
// The message of a walk that finds a header of no kind this program writes.
Message foreign_message();

enum class StopKind {
  Damage,       // a link outside the file, a record linked to itself, a loop, the bound
  ForeignFile,  // the header is not one this program writes
};

class ChainStop : public std::runtime_error {
 public:
  static ChainStop damage(std::int32_t record, bool compaction_mends = false) {
    return ChainStop(StopKind::Damage, record, compaction_mends);
  }
  static ChainStop foreign() { return ChainStop(StopKind::ForeignFile, 0, false); }

  StopKind kind() const { return kind_; }
  // Damage: the record the message shows as its caption.
  std::int32_t record() const { return record_; }
  // Damage: the chain only lacks its end marker, which compaction puts back.
  bool compaction_mends() const { return mends_; }
  // The message the front ends show for it.
  Message message() const {
    return kind_ == StopKind::ForeignFile ? foreign_message() : damage_message(record_, mends_);
  }

 private:
  ChainStop(StopKind kind, std::int32_t record, bool mends)
      : std::runtime_error("walk of the chain stopped"), kind_(kind), record_(record), mends_(mends) {}

  StopKind kind_;
  std::int32_t record_;
  bool mends_;
};

}  // namespace store

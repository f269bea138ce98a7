#include "store/compaction.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/chain_cursor.h"
#include "text/cp932.h"
#include "store/transaction.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "store/work_split.h"
#include "store/write_behind.h"

namespace store {
namespace {

constexpr const char* kDataName = "QA.QAF";

// A record's bytes as compaction writes them: spare_link and next both `link`, and
// each text's length byte no longer than its field.
void renumber(std::uint8_t* bytes, std::int32_t link) {
  for (const int at : {4, 8}) {
    const auto u = static_cast<std::uint32_t>(link);
    bytes[at] = static_cast<std::uint8_t>(u);
    bytes[at + 1] = static_cast<std::uint8_t>(u >> 8);
    bytes[at + 2] = static_cast<std::uint8_t>(u >> 16);
    bytes[at + 3] = static_cast<std::uint8_t>(u >> 24);
  }
  constexpr struct {
    int at;
    std::uint8_t capacity;
  } kTexts[] = {{12, 10}, {26, 6}, {33, 128}, {162, 175}};
  for (const auto& text : kTexts) bytes[text.at] = std::min(bytes[text.at], text.capacity);
}

// A record's code as the copy gets it.
void recode(std::uint8_t* bytes, std::int16_t code) {
  const auto u = static_cast<std::uint16_t>(code);
  bytes[24] = static_cast<std::uint8_t>(u);
  bytes[25] = static_cast<std::uint8_t>(u >> 8);
}

// The changes by record number.
class Changes {
 public:
  Changes(const CompactChanges& c, std::int32_t total) {
    if (!c.left_out.empty()) {
      out_.assign(static_cast<std::size_t>(std::max(total, 0)), 0);
      for (const std::int32_t r : c.left_out) {
        if (r >= 0 && r < total) out_[static_cast<std::size_t>(r)] = 1;
      }
    }
    for (const auto& [r, code] : c.codes) codes_[r] = code;
  }
  bool left_out(std::int32_t r) const { return !out_.empty() && out_[static_cast<std::size_t>(r)]; }
  void apply(std::int32_t r, std::uint8_t* bytes) const {
    if (codes_.empty()) return;
    if (const auto it = codes_.find(r); it != codes_.end()) recode(bytes, it->second);
  }

 private:
  std::vector<std::uint8_t> out_;
  std::unordered_map<std::int32_t, std::int16_t> codes_;
};

// The records of the copy, in chain order, each numbered on from the one before, copied
// in batches, each split over several threads that read the records where they lie in
// the mapping.
class Copier {
 public:
  Copier(DataFile& file, os::ReplacingFile& target, const Changes& changes)
      : file_(file), target_(target), changes_(changes) {
    batch_.reserve(kBatch);
  }

  void add(std::int32_t record) {
    batch_.push_back(record);
    if (batch_.size() == kBatch) write_batch();
  }

  // A record made here rather than copied, numbered on as the copies are.
  void add_made(const QuizRecord& rec) {
    write_batch();
    behind_.wait();
    QuizRecord::Bytes bytes{};
    rec.encode(bytes.data());
    renumber(bytes.data(), ++copied_);
    target_.append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  // Hands on what is still held.
  void finish() {
    write_batch();
    behind_.wait();
  }

 private:
  static constexpr std::size_t kBatch = std::size_t{1} << 14;

  void write_batch() {
    if (batch_.empty()) return;
    const std::shared_ptr<const os::Mapping> map = file_.mapped_file();
    const std::uint8_t* base = map->data();
    piece_.resize(batch_.size() * kRecordSize);
    char* out = piece_.data();
    const std::int32_t before = copied_;
    split_work(batch_.size(), std::size_t{1} << 11, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(out + i * kRecordSize);
        std::memcpy(bytes, base + static_cast<std::size_t>(batch_[i]) * kRecordSize, kRecordSize);
        renumber(bytes, before + static_cast<std::int32_t>(i) + 1);
        changes_.apply(batch_[i], bytes);
      }
    });
    file_.confirm_reads();  // records the file no longer holds go nowhere
    copied_ += static_cast<std::int32_t>(batch_.size());
    // This batch goes to the file while the next is copied into the other piece.
    behind_.wait();
    written_.swap(piece_);
    behind_.start([this] { target_.append(written_); });
    batch_.clear();
  }

  DataFile& file_;
  os::ReplacingFile& target_;
  const Changes& changes_;
  std::int32_t copied_ = 0;
  std::vector<std::int32_t> batch_;
  std::string piece_;
  std::string written_;  // the batch before, being written
  WriteBehind behind_;   // last, so that it is waited for first
};

// Copies the records of the chain, in its order, from the header: none where the cursor
// stops on damage (a chain that loops or leaves the file would copy for ever), whose
// record is the answer. A sound chain reads each record once and ends at the end marker
// (the cursor's end rule). An edit given up before its end marker was written leaves the
// chain without one: the copy gets it back, so that the cards before it can be added to.
std::optional<std::int32_t> copy_chain(DataFile& file, Copier& copy, const Changes& changed,
                                       std::vector<std::uint8_t>& reached) {
  ChainCursor walk(file, 0, 0);
  std::optional<std::int32_t> damage_at;
  bool end_missing = false;
  for (;;) {
    if (!walk.step()) {
      damage_at = walk.damage_record();
      break;
    }
    const std::int32_t s = walk.at();
    reached[static_cast<std::size_t>(s)] = 1;
    const RecordLink& rec = walk.link();
    if (rec.kind != kDeleted && !changed.left_out(s)) copy.add(s);
    if (const ChainEnd end = walk.end(); end != ChainEnd::None) {
      end_missing = end != ChainEnd::EndMarker;
      break;
    }
  }
  if (end_missing) {
    QuizRecord end;
    end.kind = kEndMarker;
    end.code = 0;
    end.blank_texts();
    copy.add_made(end);
  }
  walk.settle();
  return damage_at;
}

// Reopens QA.QAF of the working directory as the program's data file.
void reopen(DataFile& file) {
  if (file.handle_open()) file.close_checked();
  file.data_file_name = kDataName;
  file.quiz_open();
}

}  // namespace

std::vector<Message> compaction_messages(const Compacted& c) {
  std::vector<Message> shown;
  if (c.result == CompactResult::Damaged) shown.push_back(damage_message(c.damage_record));
  if (c.unreached > 0) {
    std::string text = std::to_string(c.unreached) +
                       text::sj("枚のカードはチェーンから外れていたため、整理後のデータに含まれていません。");
    if (c.kept) text += text::sj("整理の直前のバックアップに残っています。");
    shown.push_back({text, text::sj("データの整理")});
  }
  return shown;
}

Compacted del_record(DataFile& file, const CompactChanges& changes, std::string_view reason) {
  Change change(file, "compact");
  if (file.data_file_open) file.f_close();
  const std::string source = os::full_path(file.fs(), kDataName);
  file.open_file(source, os::OpenMode::ReadWrite);
  std::optional<std::int32_t> damage_at;  // where the chain left the file or began to loop
  std::int32_t unreached = 0;              // cards the chain never came to, left out of the copy
  {
    // Without commit the copy is thrown away and QA.QAF stays as it was.
    os::ReplacingFile target(file.fs(), source, file.open_identity());
    target.keep_before_rename(file.keep_hook, source, reason);
    const std::int32_t total = file.file_records();
    // The copy replaces the file it was made from, not one renamed over its name meanwhile.
    if (const std::optional<os::FileId> own = file.open_identity())
      target.expect_target(*own, file.file_bytes());
    // Each record is copied where it lies, with its links renumbered and its texts cut
    // to their fields, as building it afresh in compact_buffer would make it.
    const Changes changed(changes, total);
    Copier copy(file, target, changed);
    std::vector<std::uint8_t> reached(static_cast<std::size_t>(std::max(total, 0)), 0);
    damage_at = copy_chain(file, copy, changed, reached);
    if (!damage_at) {
      for (std::int32_t r = 0; r < total; ++r) {
        if (!reached[static_cast<std::size_t>(r)] && file.link(r).kind == kCard) ++unreached;
      }
      file.confirm_reads();
      copy.finish();
      // The old file stays open, and so locked, until the copy has taken its name. It is
      // not read again: its pages go while the copy goes to the disk, so that closing it
      // after the rename does not wait for them.
      file.settle();
      target.commit(file.give_up_pages());
      file.close_checked();
    }
  }
  reopen(file);
  change.commit();
  if (damage_at) return {CompactResult::Damaged, 0, false, *damage_at};
  return {CompactResult::Done, unreached, file.keep_hook != nullptr, 0};
}

}  // namespace store

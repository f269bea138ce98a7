#include "store/chain_index.h"

#include "store/chain_cursor.h"
#include "os/io_result.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace store {

WalkResult file_read_all(DataFile& file, ChainIndex& index) {
  if (!file.data_file_open) return WalkResult::NotOpen;
  index.clear();
  int highest = 0;
  int current = 0;
  file.read_record(0);
  if (file.record_buffer.kind == 0 || file.record_buffer.kind > 4) {
    file.f_close();
    throw ChainStop::foreign();
  }
  // Only kind, code and next count here; the buffer is left holding the last record
  // reached, as reading each would have left it.
  ChainCursor walk(file, file.record_buffer.next, 0);
  // The order found is kept with the links for the searches that follow.
  std::vector<std::int32_t> order;
  order.reserve(static_cast<std::size_t>(walk.total()));
  for (;;) {
    if (!walk.step()) break;
    const std::int32_t r = walk.at();
    const RecordLink rec = walk.link();
    order.push_back(r);
    const CardCode code = rec.card_code();
    if (code.raw() >= 10) current = code.tens();
    if (current <= kMaxClass) {
      if (rec.kind == kCard) {
        ++index.record_count;
        index.last_chain_record = r;
      }
      if (current > highest) {
        highest = current;
        if (rec.kind != kHeader) {
          index.class_first[static_cast<std::size_t>(current)] = r;
          index.class_last[static_cast<std::size_t>(current)] = r;
        }
      } else {
        index.class_last[static_cast<std::size_t>(current)] = r;
      }
    }
    if (walk.self_linked()) break;
    if (walk.at_end()) {
      // A listing's walk passes over a deleted record, the physically last one too, and
      // goes on to its next: its path would not end here.
      if (rec.kind != kDeleted) file.keep_chain_order(std::move(order));
      walk.settle();
      for (std::size_t c = 1; c < kMaxClass; ++c) {
        if (index.class_last[c] == 0) index.class_last[c] = index.class_last[c - 1];
      }
      return WalkResult::Loaded;
    }
  }
  walk.settle();
  throw walk.stop();
}

CheckCounts check_data_file(DataFile& file) {
  CheckCounts counts;
  // The passes need kind, code and next only; the buffer ends holding the last record
  // of the file, as reading them all would have left it.
  // Pass 1: physical records.
  file.seek(0);
  const std::int32_t total = file.file_records();
  if (total == 0) file.read_record(0);  // an empty file: the read fails as it would
  counts.physical = total;
  // Pass 2 and 3: along the chain, from the header, to the end marker or the physically
  // last record, as far as the cursor goes; a damaged chain ends them without a message.
  int highest = 0;
  const auto visit = [&](const RecordLink& rec) {
    ++counts.chain_length;
    if (rec.kind == kCard) {
      const int k = rec.card_code().tens();
      if (k > highest) highest = k;
      if (k < highest) ++counts.order_errors;
    }
  };
  // Past the header, the records are the chain the last walk found where no link has
  // changed since and that walk ended within this one's bound (it began one record
  // later): their links can then be fetched together instead of each waiting for the one
  // before. Else the cursor walks them.
  if (total > 0) {
    ChainCursor walk(file, 0, 0);
    walk.step();  // the header
    visit(walk.link());
    const ChainOrder kept = file.chain_order();
    if (walk.at_end()) {
      // The chain ends at the header.
    } else if (kept && kept->size() < static_cast<std::size_t>(total)) {
      for (const std::int32_t r : *kept) visit(file.link(r));
    } else {
      while (walk.step()) {
        visit(walk.link());
        if (walk.at_end()) break;
      }
    }
  }
  // Pass 4: unknown records.
  for (std::int32_t n = 0; n < total; ++n) {
    const RecordLink rec = file.link(n);
    bool unknown = rec.kind == 0 || rec.kind > 4;
    if (rec.kind == kCard && !rec.card_code().names_a_card()) unknown = true;
    if (rec.next < 0) unknown = true;
    if (rec.next == 0 && n != 0) unknown = true;
    if (unknown) ++counts.unknown;
  }
  if (total > 0) {
    file.look(total - 1);
    file.settle();
  }
  file.confirm_reads();
  return counts;
}

std::array<std::string, 4> check_texts(const CheckCounts& c) {
  return {text::sj("データファイルは存在しています。件数:") + text::right_aligned(c.physical, 6),
          text::sj("データファイルの読みとりに成功しました。件数:") + text::right_aligned(c.chain_length, 6),
          text::sj("読みとり順位エラー件数:") + text::right_aligned(c.order_errors, 6),
          text::sj("不明なデータ件数:") + text::right_aligned(c.unknown, 6)};
}

std::string check_caption() { return text::sj("データファイルのチェック"); }

}  // namespace store

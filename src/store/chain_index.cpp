#include "store/chain_index.h"

#include "store/chain_links.h"
#include "store/io_result.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace store {
namespace {

void report_damage(DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

// The chain passes of the check: follow `next` from the header, at most as many steps
// as the file has records, never outside the file. Calls visit(record) for each.
template <typename Visit>
void walk_chain_bounded(ChainLinks& links, std::int32_t total, Visit visit) {
  std::int32_t r = 0;
  for (std::int32_t steps = 0; steps < total; ++steps) {
    const RecordLink rec = links(r);
    visit(rec);
    if (rec.kind == kEndMarker || r == total - 1) return;
    r = next_after(r, rec.next);
    if (r < 0 || r >= total) return;
  }
}

}  // namespace

WalkResult file_read_all(DataFile& file, ChainIndex& index) {
  if (!file.data_file_open) return WalkResult::NotOpen;
  index.clear();
  int highest = 0;
  int current = 0;
  const std::int32_t total = file.file_records();
  file.read_record(0);
  if (file.record_buffer.kind == 0 || file.record_buffer.kind > 4) {
    file.host().message_box(text::sj("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します"), text::sj("警告"),
                            host::Buttons::Ok);
    file.f_close();
    return WalkResult::ForeignFile;
  }
  std::int32_t r = file.record_buffer.next;
  // Only kind, code and next count here; the buffer is left holding the last record
  // reached, as reading each would have left it.
  ChainLinks links(file);
  // The order found is kept with the links for the searches that follow.
  std::vector<std::int32_t> order;
  if (links.gathered()) order.reserve(static_cast<std::size_t>(total));
  // A sound chain visits each record at most once, so it ends within `total` steps.
  for (std::int32_t steps = 0;; ++steps) {
    if (r < 0 || r >= total || steps >= total) {
      links.finish();
      report_damage(file, r);
      return WalkResult::Damaged;
    }
    const RecordLink rec = links(r);
    if (links.gathered()) order.push_back(r);
    const std::uint8_t kind = rec.kind;
    const std::int16_t code = rec.code;
    const std::int32_t next = rec.next;
    if (code >= 10) current = code / 10;
    if (current <= kMaxClass) {
      if (kind == kCard) {
        ++index.record_count;
        index.last_chain_record = r;
      }
      if (current > highest) {
        highest = current;
        if (kind != kHeader) {
          index.class_first[current] = r;
          index.class_last[current] = r;
        }
      } else {
        index.class_last[current] = r;
      }
    }
    if (next == r) {
      links.finish();
      report_damage(file, r);
      return WalkResult::Damaged;
    }
    if (kind == kEndMarker || r == total - 1) {
      // A listing's walk passes over a deleted record, the physically last one too, and
      // goes on to its next: its path would not end here.
      if (links.gathered() && kind != kDeleted) file.keep_chain_order(std::move(order));
      break;
    }
    r = next_after(r, next);
  }
  links.finish();
  for (int c = 1; c <= 99; ++c) {
    if (index.class_last[c] == 0) index.class_last[c] = index.class_last[c - 1];
  }
  return WalkResult::Loaded;
}

CheckCounts check_data_file(DataFile& file) {
  CheckCounts counts;
  // The passes need kind, code and next only; the buffer ends holding the last record
  // of the file, as reading them all would have left it.
  // Pass 1: physical records.
  file.seek(0);
  const std::int32_t total = file.file_records();
  ChainLinks links(file);
  for (std::int32_t n = 0; n < total; ++n) {
    links(n);
    ++counts.physical;
  }
  if (total == 0) file.read_record(0);  // an empty file: the read fails as it would
  // Pass 2 and 3: along the chain.
  int highest = 0;
  const auto visit = [&](const RecordLink& rec) {
    ++counts.chain_length;
    if (rec.kind == kCard) {
      const int k = rec.code / 10;
      if (k > highest) highest = k;
      if (k < highest) ++counts.order_errors;
    }
  };
  // The chain as the last walk found it, if no link has changed since: the same records
  // as following it from the header, whose links can then be fetched together instead of
  // each waiting for the one before. Kept only where that walk ended soundly, and used
  // only where the bounded walk from the header would reach its end too.
  const std::vector<std::int32_t>* order = file.chain_order();
  if (order && total > 1 && order->size() < static_cast<std::size_t>(total) && links(0).kind != kEndMarker) {
    visit(links(0));
    for (const std::int32_t r : *order) visit(links(r));
  } else {
    walk_chain_bounded(links, total, visit);
  }
  // Pass 4: unknown records.
  for (std::int32_t n = 0; n < total; ++n) {
    const RecordLink rec = links(n);
    bool unknown = rec.kind == 0 || rec.kind > 4;
    if (rec.kind == kCard) {
      const int c = rec.code / 10;
      const int a = rec.code % 10;
      if (c < 1 || c > kMaxClass || a < 1 || a > 3) unknown = true;
    }
    if (rec.next < 0) unknown = true;
    if (rec.next == 0 && n != 0) unknown = true;
    if (unknown) ++counts.unknown;
  }
  links.finish();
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

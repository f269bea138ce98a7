/*
 * Decodes the whole records of a data file's bytes, then walks the next links from record 0 until
 * an end marker, a repeated record or a link outside the file stops it. The member functions only
 * filter that result, so one audit() call answers them without decoding again.
 */
#include "ui/chain_audit.h"

#include <algorithm>

namespace ui_test {

ChainAudit audit(const std::string& bytes) {
  ChainAudit a;
  // Integer division leaves a partial record at the tail out; with no whole record the walk is
  // skipped and the three flags stay false.
  const auto total = static_cast<std::int32_t>(bytes.size() / store::kRecordSize);
  for (std::int32_t n = 0; n < total; ++n) {
    a.records.push_back(
        store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + n * store::kRecordSize));
    const store::QuizRecord& r = a.records.back();
    // The code holds class times ten plus a place: 1003 is class 100, place 3, while 37 gives
    // place 7 and counts as unknown.
    const int c = r.code / 10, at = r.code % 10;
    if (r.kind == 0 || r.kind > 4 || (r.kind == store::kCard && (c < 1 || c > 100 || at < 1 || at > 3)) ||
        r.next < 0 || (r.next == 0 && n != 0))
      ++a.unknown;
  }
  std::vector<bool> seen(static_cast<std::size_t>(total), false);
  std::int32_t r = 0;
  while (total > 0) {
    if (r < 0 || r >= total) {
      a.leaves_file = true;
      break;
    }
    // This check bounds the walk to one visit per record, so a looped chain still ends.
    if (seen[static_cast<std::size_t>(r)]) {
      a.loops = true;
      break;
    }
    seen[static_cast<std::size_t>(r)] = true;
    a.chain.push_back(r);
    if (r != 0 && a.records[static_cast<std::size_t>(r)].kind == store::kEndMarker) {
      a.ends_at_end_marker = true;
      break;
    }
    r = a.records[static_cast<std::size_t>(r)].next;
  }
  return a;
}

std::vector<std::int32_t> ChainAudit::cards() const {
  std::vector<std::int32_t> out;
  for (const std::int32_t r : chain) {
    if (records[static_cast<std::size_t>(r)].kind == store::kCard) out.push_back(r);
  }
  return out;
}

std::vector<std::int32_t> ChainAudit::cards_of(int c) const {
  std::vector<std::int32_t> out;
  for (const std::int32_t r : cards()) {
    if (records[static_cast<std::size_t>(r)].code / 10 == c) out.push_back(r);
  }
  return out;
}

std::vector<std::int32_t> ChainAudit::unreached_cards() const {
  // Chain order need not be file order, and binary_search needs sorted input.
  std::vector<std::int32_t> reached = cards();
  std::sort(reached.begin(), reached.end());
  std::vector<std::int32_t> out;
  for (std::int32_t n = 0; n < static_cast<std::int32_t>(records.size()); ++n) {
    if (records[static_cast<std::size_t>(n)].kind == store::kCard &&
        !std::binary_search(reached.begin(), reached.end(), n))
      out.push_back(n);
  }
  return out;
}

}  // namespace ui_test

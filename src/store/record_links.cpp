#include "store/record_links.h"

#include <sys/mman.h>

#include "store/work_split.h"

namespace store {

LinkTable::LinkTable(const std::uint8_t* records, std::int32_t count) {
  if (count <= 0) return;
  // In huge pages where the system offers them: a chain that jumps about the file
  // would otherwise miss the page tables at nearly every step. Left as mapped: each
  // thread's first touch of its part is its own write.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const auto total = static_cast<std::size_t>(count);
  const std::size_t half = (total * sizeof(std::int32_t) + kHugePage - 1) / kHugePage * kHugePage;
  void* area = mmap(nullptr, 2 * half, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return;
#ifdef MADV_HUGEPAGE
  madvise(area, 2 * half, MADV_HUGEPAGE);
#endif
  area_ = area;
  bytes_ = 2 * half;
  next_ = static_cast<std::int32_t*>(area);
  rest_ = reinterpret_cast<std::uint32_t*>(static_cast<char*>(area) + half);
  count_ = count;
  std::int32_t* next = next_;
  std::uint32_t* rest = rest_;
  split_work(total, std::size_t{1} << 14, [=](std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) {
      const RecordLink link = RecordLink::of(RecordView(records + n * kRecordSize));
      next[n] = link.next;
      rest[n] = rest_of(link);
    }
  });
}

LinkTable::~LinkTable() {
  if (area_) munmap(area_, bytes_);
}

}  // namespace store

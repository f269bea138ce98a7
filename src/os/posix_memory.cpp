/*
 * Hands out zero-filled memory mapped straight from the system; nullptr means none was had, and a
 * release needs the size that was reserved.
 */
#include "os/memory.h"

#include <sys/mman.h>

namespace os {

void* reserve_zeroed(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* area = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (area == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  ::madvise(area, bytes, MADV_HUGEPAGE);
#endif
  return area;
}

void release_zeroed(void* at, std::size_t bytes) {
  if (at) ::munmap(at, bytes);
}

}  // namespace os

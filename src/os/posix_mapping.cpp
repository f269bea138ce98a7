#include "os/mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "os/file_layer.h"
#include "os/io_result.h"

namespace os {
namespace {

class FilePages final : public Mapping {
 public:
  FilePages(const std::uint8_t* at, std::int64_t bytes) : Mapping(at, bytes), caught_(at, static_cast<std::size_t>(bytes)) {}
  ~FilePages() override { ::munmap(const_cast<std::uint8_t*>(data()), static_cast<std::size_t>(bytes())); }
  bool watched() const { return caught_.watched(); }
  std::uint32_t faults() const override { return caught_.faults(); }

 private:
  CaughtPages caught_;
};

}  // namespace

int map_file_pages(int fd, std::int64_t bytes, std::shared_ptr<const Mapping>& out) {
  out.reset();
  if (bytes <= 0) return io_code_from_errno(EINVAL);
  // Pages whose faults nobody catches could kill the program when the file shrinks.
  if (!page_faults_caught()) return kNoMapping;
  const auto size = static_cast<std::size_t>(bytes);
  // At a huge-page boundary, in huge pages where the system keeps the file in them (the
  // program writes its files in whole aligned stretches, and a file read in through this
  // mapping is read in huge pages): a walk of a large file then meets a few hundred page
  // faults instead of tens of thousands, and no page-table walk at most steps.
  constexpr std::size_t kHuge = kHugeStretch;
  void* room = ::mmap(nullptr, size + kHuge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return io_code_from_errno(errno);
  const auto start = reinterpret_cast<std::uintptr_t>(room);
  const std::uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
  // Mapped through an open of its own: a mapping keeps the open it was made from alive
  // until it is torn down, which for a killed program comes some tens of milliseconds
  // after its descriptors are closed, and the lock on `fd` would stay that long.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int own = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  void* at = ::mmap(reinterpret_cast<void*>(aligned), size, PROT_READ, MAP_SHARED | MAP_FIXED, own >= 0 ? own : fd, 0);
  const int map_err = errno;
  if (own >= 0) ::close(own);
  if (at == MAP_FAILED) {
    const int err = map_err;
    ::munmap(room, size + kHuge);
    return err == ENOMEM ? io_code_from_errno(err) : kNoMapping;
  }
  if (aligned > start) ::munmap(room, aligned - start);
  if (const std::uintptr_t tail = start + kHuge - aligned) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
  ::madvise(at, size, MADV_HUGEPAGE);
#endif
  auto pages = std::make_shared<FilePages>(static_cast<const std::uint8_t*>(at), bytes);
  // Unwatched pages could kill the program when the file shrinks: no mapping then.
  if (!pages->watched()) return io_code_from_errno(ENOMEM);
  out = std::move(pages);
  return 0;
}

}  // namespace os

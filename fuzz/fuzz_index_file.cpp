// The index reader on arbitrary bytes: whatever the file holds, reading it stays within
// its bounds and every answer it gives stays within the file it claims to describe.
// The first byte chooses whether the head's checks are made to fit the rest, so that
// the fuzzer reaches the parts behind the head.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cardindex/index_file.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void fit_checks(std::vector<std::uint8_t>& bytes) {
  cardindex::Head h;
  std::memcpy(&h, bytes.data(), sizeof h);
  h.total_bytes = bytes.size();
  const std::uint64_t blocks = (std::uint64_t{h.dir_count} + cardindex::kDirBlock - 1) / cardindex::kDirBlock;
  if (h.dir_first_at <= bytes.size() && blocks <= (bytes.size() - h.dir_first_at) / 4) {
    h.dir_first_check = cardindex::check_of(bytes.data() + h.dir_first_at, blocks * 4);
  }
  h.check = 0;
  h.check = cardindex::check_of(&h, offsetof(cardindex::Head, check));
  std::memcpy(bytes.data(), &h, sizeof h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if ((data[0] & 1) && bytes.size() >= sizeof(cardindex::Head)) fit_checks(bytes);
  const std::optional<cardindex::IndexView> view = cardindex::IndexView::over(bytes.data(), bytes.size());
  if (!view) return 0;
  const cardindex::Head& h = view->head();
  const store::ChainIndex chain = view->chain();
  require(chain.record_count >= 0 && chain.record_count <= h.file_records);
  for (std::int32_t pos : {0, h.path_count / 2, h.path_count - 1, h.path_count, -1}) {
    if (const std::optional<std::int32_t> r = view->path_at(pos)) require(*r >= 0 && *r < h.file_records);
  }
  // Keys the input names, and the first keys of the directory's blocks.
  std::vector<std::uint32_t> keys;
  for (std::size_t i = 0; i + 4 <= size && keys.size() < 16; i += 37) {
    std::uint32_t k;
    std::memcpy(&k, data + i, 4);
    keys.push_back(k);
  }
  for (std::uint32_t b = 0; b < 4 && std::uint64_t{b} * cardindex::kDirBlock < h.dir_count; ++b) {
    std::uint32_t k;
    std::memcpy(&k, bytes.data() + h.dir_first_at + b * 4, 4);
    keys.push_back(k);
  }
  for (const std::uint32_t key : keys) {
    const std::optional<std::uint32_t> n = view->count(key);
    const std::optional<std::vector<std::uint32_t>> list = view->positions(key);
    if (!list) continue;
    if (n) require(list->size() == *n || list->empty());
    for (std::size_t i = 0; i < list->size(); ++i) {
      require((*list)[i] < static_cast<std::uint32_t>(h.path_count));
      if (i > 0) require((*list)[i] > (*list)[i - 1]);
    }
  }
  return 0;
}

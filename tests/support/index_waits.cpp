/*
 * Polls with short sleeps until an index file appears or the clock has passed a file's times.
 */
#include "support/index_waits.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "cardindex/file_stamp.h"
#include "os/file_layer.h"

namespace testing_support {

bool index_made(const std::string& cache_dir) {
  for (int polls = 0; polls < 600; ++polls) {
    std::error_code ec;
    // With an error code, a folder not yet there gives an empty loop instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(cache_dir + "/mogura", ec)) {
      if (e.path().extension() == ".idx") return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void let_the_file_settle(const std::string& path) {
  const std::optional<cardindex::FileStamp> stamp = cardindex::stamp_of(os::posix_file_layer(), path);
  if (!stamp) return;
  // The later time counts: times 5 and 7 with granularity 10 wait until the clock is past 17.
  const std::int64_t settled = std::max(stamp->mtime_ns, stamp->ctime_ns) + cardindex::granularity_ns(*stamp);
  while (cardindex::now_ns() <= settled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace testing_support

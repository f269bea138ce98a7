#include "store/work_split.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "os/memory.h"
#include "os/process.h"

namespace store {

std::size_t work_threads() {
  // Beyond a few threads the walks wait on memory, not on the processors.
  constexpr std::size_t kMost = 12;
  // Asked once. The processors this program may run on, which a container or `taskset`
  // may have made fewer than the machine has.
  static const std::size_t threads = std::clamp<std::size_t>(os::usable_processors(), 1, kMost);
  return threads;
}

void split_work(std::size_t n, std::size_t min_part, const std::function<void(std::size_t, std::size_t)>& part) {
  if (n == 0) return;
  const std::size_t parts = std::clamp<std::size_t>(n / std::max<std::size_t>(min_part, 1), 1, work_threads());
  // A part that fails (out of memory, say) ends the whole work with its failure, once
  // every part has stopped: the threads are joined before anything is rethrown.
  std::vector<std::exception_ptr> failures(parts);
  auto run = [&](std::size_t k, std::size_t begin, std::size_t end) {
    try {
      part(begin, end);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  std::size_t begin = 0;
  for (std::size_t k = 0; k < parts; ++k) {
    const std::size_t end = n / parts * (k + 1) + (k + 1 == parts ? n % parts : 0);
    if (k + 1 < parts) {
      try {
        threads.emplace_back(run, k, begin, end);
      } catch (const std::system_error&) {
        run(k, begin, end);
      }
    } else {
      run(k, begin, end);
    }
    begin = end;
  }
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& f : failures) {
    if (f) std::rethrow_exception(f);
  }
}

bool HugeArea::reserve(std::size_t bytes) {
  release();
  void* area = os::reserve_zeroed(bytes);
  if (!area) return false;
  at_ = area;
  bytes_ = bytes;
  return true;
}

void HugeArea::release() {
  os::release_zeroed(at_, bytes_);
  at_ = nullptr;
  bytes_ = 0;
}

}  // namespace store

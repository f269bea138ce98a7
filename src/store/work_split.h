// Work on the records of a large mapped data file, split over a few threads. The threads
// only read the mapping and write their own part of a result: none of them touches the
// record buffer, the host or the file's state, and all are done before the call returns.
#pragma once

#include <cstddef>
#include <functional>

namespace store {

// Threads one split uses at most, the calling one included.
std::size_t work_threads();

// Calls part(begin, end) for consecutive parts of [0, n), each of at least `min_part`
// items, each on a thread of its own (the last on the calling thread), and returns when
// all are done. Where no thread can be started the calling thread does that part too.
// `part` must not throw.
void split_work(std::size_t n, std::size_t min_part, const std::function<void(std::size_t, std::size_t)>& part);

}  // namespace store

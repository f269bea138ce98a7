// The folder a desktop benchmark works in, named by MOGURA_BENCH_FOLDER (one that
// bench/run.sh prepared); entered once, before the first measured start.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace bench {

inline void enter_folder() {
  static const bool entered = [] {
    const char* folder = std::getenv("MOGURA_BENCH_FOLDER");
    if (!folder || chdir(folder) != 0) throw std::runtime_error("MOGURA_BENCH_FOLDER names no folder");
    return true;
  }();
  (void)entered;
}

}  // namespace bench

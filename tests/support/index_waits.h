// Waits of the tests that run the search index as users run it: for the index maker, a
// process of its own behind the command or the window, and for the file system's clock.
#pragma once

#include <string>

namespace testing_support {

// True once an index file is in `cache_dir`/mogura (the cache folder the program was
// given as $XDG_CACHE_HOME); false when none came within a minute. The maker runs at low
// priority, so the bound is generous; the wait ends as soon as the file is there.
bool index_made(const std::string& cache_dir);

// Returns once the file system's clock has passed the times of the file at `path` by the
// index's granularity: an index made of a file written in the same tick is not believed.
void let_the_file_settle(const std::string& path);

}  // namespace testing_support

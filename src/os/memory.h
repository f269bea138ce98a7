// Large zeroed memory straight from the system: reserved whole, backed only where it is
// touched, in huge pages where the system offers them (a walk that jumps about a large
// table would otherwise miss the page tables at nearly every step).
#pragma once

#include <cstddef>

namespace os {

// `bytes` of zeroed memory, or null when none could be had.
void* reserve_zeroed(std::size_t bytes);
// Gives back what reserve_zeroed handed out, with the size it was asked for.
void release_zeroed(void* at, std::size_t bytes);

}  // namespace os

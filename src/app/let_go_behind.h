// Lets go of a hold on another thread. The last hold on a file that no longer has a name
// (another program renamed a new one over it) makes the system free its pages, which
// for a data file of a million cards takes a tenth of a second: that belongs behind the
// work, not in it.
#pragma once

#include <memory>

namespace app {

void let_go_behind(std::shared_ptr<const void> hold);

}  // namespace app

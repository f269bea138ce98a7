// Told before the data file of a working folder is replaced as a whole, so that the
// state being replaced can be kept. The front ends set one; the store only tells it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

// What a state that cannot be kept does to the change.
enum class Keeping {
  Wanted,    // the change goes on (the failure is warned of)
  Required,  // the change is called off before it has touched anything (the failure is told)
};

// Thrown by a replacement whose state had to be kept first and could not be: nothing was
// replaced, and the hook has told why.
struct StateNotKept {};

// What a change written in place is about to overwrite: enough to put the folder back as
// it was before the change.
struct BeforeImages {
  std::int64_t old_size = 0;  // of the data file
  std::vector<std::pair<std::int64_t, std::string>> records;  // offset, the bytes there now
  // A definition file the change replaces: its name in the folder, and its contents now
  // (none when it does not exist yet).
  std::vector<std::pair<std::string, std::optional<std::string>>> files;
};

class KeepHook {
 public:
  virtual ~KeepHook() = default;
  // Keeps the folder's files as they are now: a new file is about to be renamed over
  // `data_path`, which is then left without a name, for `reason` (a short word:
  // "compact", "import", ...). True when the state is kept, or
  // there is none to keep (no data file yet). Never throws: the hook tells a failure as
  // `keeping` asks, and the caller decides what becomes of the change.
  virtual bool keep(const std::string& data_path, std::string_view reason, Keeping keeping) = 0;
  // The rename announced by the last keep() did not happen: the data file stays
  // in use as it is, so what was kept must not share it.
  virtual void not_replaced() = 0;
  // Keeps what a change written in place is about to overwrite, once that is safe in the
  // change's own journal and before the data file is touched. Same answer as keep().
  virtual bool keep_before_images(const std::string& /*data_path*/, const BeforeImages& /*images*/,
                                  std::string_view /*reason*/, Keeping /*keeping*/) {
    return true;
  }
};

}  // namespace os

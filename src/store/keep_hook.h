// Told before the data file of a working folder is replaced as a whole, so that the
// state being replaced can be kept. The front ends set one; the store only tells it.
#pragma once

#include <string>
#include <string_view>

namespace store {

enum class Replacement {
  Renamed,  // a new file is renamed over the data file, which is then left without a name
  InPlace,  // the data file itself is about to be changed (cards marked, or emptied)
};

class KeepHook {
 public:
  virtual ~KeepHook() = default;
  // Keeps the folder's files as they are now: `data_path` is about to be replaced `how`,
  // for `reason` (a short word: "compact", "import", ...). Never throws: a state that
  // cannot be kept does not stop the change.
  virtual void keep(const std::string& data_path, Replacement how, std::string_view reason) = 0;
  // The rename announced by the last keep(Renamed) did not happen: the data file stays
  // in use as it is, so what was kept must not share it.
  virtual void not_replaced() = 0;
};

// Tells `hook`, when there is one.
inline void keep_state(KeepHook* hook, const std::string& data_path, Replacement how, std::string_view reason) {
  if (hook) hook->keep(data_path, how, reason);
}

}  // namespace store

// What stopped a walk, as the tests take it: the store::ChainStop an operation threw, or
// none; and the front ends' showing of it, for tests that compare what the user is shown.
#pragma once

#include <optional>

#include "host/host.h"
#include "store/chain_stop.h"

namespace testing_support {

template <typename Run>
std::optional<store::ChainStop> stop_of(Run&& run) {
  try {
    run();
  } catch (const store::ChainStop& stop) {
    return stop;
  }
  return std::nullopt;
}

// Runs `run`; a walk it stopped is shown in its message box, as the front ends show it.
// True when one was.
template <typename Run>
bool shown_stop(host::Host& host, Run&& run) {
  const std::optional<store::ChainStop> stop = stop_of(run);
  if (!stop) return false;
  const store::Message m = stop->message();
  host.message_box(m.text, m.caption, host::Buttons::Ok);
  return true;
}

}  // namespace testing_support

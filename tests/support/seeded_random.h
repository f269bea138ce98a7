// The random source of a test: a Mersenne twister with a fixed seed, which every failure
// reported while it lives names, so that a failing run can be told and repeated.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace testing_support {

class SeededRandom : public std::mt19937 {
 public:
  explicit SeededRandom(std::uint32_t seed, const char* file = __builtin_FILE(), int line = __builtin_LINE())
      : std::mt19937(seed), trace_(file, line, "random seed " + std::to_string(seed)) {}

 private:
  ::testing::ScopedTrace trace_;
};

}  // namespace testing_support

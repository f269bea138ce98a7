// The tests' main: the program's start first, as each program's main makes it, so that
// the data file is read through caught mapped pages as in the programs.
#include <gtest/gtest.h>

#include "os/caught_pages.h"

int main(int argc, char** argv) {
  os::catch_page_faults();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

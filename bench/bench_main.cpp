// The main of every Google Benchmark program here: the program's start first, as in the
// programs (descriptors 0 to 2 open, the page-fault handler of mapped files installed).
#include <benchmark/benchmark.h>

#include "os/process.h"

int main(int argc, char** argv) {
  os::start_program();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

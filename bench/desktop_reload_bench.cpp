// The window reading its folder again after another program's change, as the main
// window's model runs it (the Qt view only mirrors what it gives): the definition files,
// the data file opened and walked, class 1 listed again; once with the data file
// changed in place (the same file, a stamp moved on) and once replaced by a new file.
//
//   MOGURA_BENCH_FOLDER=bench/data/1000000 build/bench/desktop_reload_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/program.h"
#include "bench_folder.h"
#include "support/scripted_host.h"
#include "os/file_layer.h"
#include "ui/forms.h"

namespace {

// Moves the data file's stamps on without changing a byte.
void touch_data_file() {
  struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  utimensat(AT_FDCWD, "QA.QAF", now, 0);
}

void reread(benchmark::State& st, bool replaced) {
  bench::enter_folder();
  host::ScriptedHost host;
  app::Program program(os::posix_file_layer(), host);
  ui::Forms forms(program);
  ui::TForm1& main = forms.Form1;
  main.event([&] { main.FormCreate(1024); });
  program.follow_folder();
  main.ListBox1.item_index = 0;
  main.event([&] { main.ListBox1Click(); });
  for (auto _ : st) {
    st.PauseTiming();
    if (replaced) {
      // A copy renamed over the name, as a whole-file rewrite by another program arrives.
      if (std::system("cp QA.QAF .QA.QAF.new && mv .QA.QAF.new QA.QAF") != 0) st.SkipWithError("cp failed");
    } else {
      touch_data_file();
    }
    st.ResumeTiming();
    main.event([] {});
  }
  st.counters["rows"] = main.listing.row_count;
  st.counters["cards"] = program.index.record_count;
}

BENCHMARK_CAPTURE(reread, in_place, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reread, replaced, true)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// The desktop program's keyword search on a folder of real size, from the click on a
// class to the grid filled, as the main window's model runs it (the Qt view only mirrors
// the grid it gives): with the search index, and without.
//
//   MOGURA_BENCH_FOLDER=bench/data/real.1000000 build/bench/desktop_search_bench
//
// The folder is one bench/run.sh prepared; its index is made first (it may take a few
// seconds) in the cache folder of the environment, as the program makes it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/program.h"
#include "support/scripted_host.h"
#include "os/file_layer.h"
#include "ui/forms.h"

namespace {

struct Desktop {
  host::ScriptedHost host;
  std::unique_ptr<app::Program> program;
  std::unique_ptr<ui::Forms> forms;

  explicit Desktop(bool use_index) {
    program = std::make_unique<app::Program>(os::posix_file_layer(), host);
    if (use_index) program->use_search_index();
    forms = std::make_unique<ui::Forms>(*program);
    forms->Form1.event([&] { forms->Form1.FormCreate(1024); });
  }
  // Class `row` clicked with `keyword` in the first search box.
  std::size_t search(const std::string& keyword, int row) {
    ui::TForm1& main = forms->Form1;
    main.Edit1.text = keyword;
    main.ListBox1.item_index = row;
    for (int i = 0; i < main.ListBox1.count(); ++i) main.ListBox1.set_selected(i, i == row);
    main.event([&] { main.ListBox1Click(); });
    host.messages.clear();
    return static_cast<std::size_t>(main.listing.row_count);
  }
};

void enter_folder() {
  static const bool entered = [] {
    const char* folder = std::getenv("MOGURA_BENCH_FOLDER");
    if (!folder || chdir(folder) != 0) throw std::runtime_error("MOGURA_BENCH_FOLDER names no folder");
    // Start-ups until the index made behind the first one is there.
    for (int i = 0; i < 300; ++i) {
      Desktop d(true);
      if (!d.program->file.chain_order() && d.program->file.data_file_open) return true;  // started from the index
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }();
  (void)entered;
}

void click_search(benchmark::State& st, const char* keyword, bool use_index) {
  enter_folder();
  Desktop d(use_index);
  std::size_t rows = 0;
  for (auto _ : st) rows = d.search(keyword, 0);
  st.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK_CAPTURE(click_search, rare_word_indexed, "aardvark", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(click_search, rare_word_walked, "aardvark", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(click_search, common_word_indexed, "the", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(click_search, common_word_walked, "the", false)->Unit(benchmark::kMillisecond);

}  // namespace

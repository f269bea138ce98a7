// The entry dialog of Add mode as the main window's model runs it (the Qt view only
// mirrors it): the grid click that opens the dialog, which writes nothing and follows no
// chain, ended by Cancel; and the same click ended by OK, which writes the
// card and links it in, in one change. Beside them the two steps alone.
//
//   MOGURA_BENCH_FOLDER=bench/data/1000000 build/bench/entry_dialog_bench
// The folder is changed by the OK runs: use a copy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "app/program.h"
#include "bench_folder.h"
#include "edit/new_card.h"
#include "support/scripted_host.h"
#include "os/file_layer.h"
#include "ui/forms.h"
#include "ui/tform2.h"

namespace {

// The window started on the bench folder with its first class listed.
struct FirstClassListed {
  host::ScriptedHost host;
  app::Program program{os::posix_file_layer(), host};
  ui::Forms forms{program};
  ui::TForm1& main = forms.Form1;

  FirstClassListed() {
    main.event([&] { main.FormCreate(1024); });
    main.ListBox1.item_index = 0;
    main.event([&] { main.ListBox1Click(); });
  }
};

void add_click(benchmark::State& st, bool ok) {
  bench::enter_folder();
  FirstClassListed w;
  host::ScriptedHost& host = w.host;
  app::Program& program = w.program;
  ui::Forms& forms = w.forms;
  ui::TForm1& main = w.main;
  main.event([&] { main.K1Click(); });
  for (auto _ : st) {
    host.on_modal["TForm2"].push_back([&](host::ModalForm&) {
      if (ok) main.event([&] { forms.Form2.BitBtn1Click(); });
    });
    main.StringGrid1.row = main.listing.row_count;
    main.event([&] { main.StringGrid1Click(); }, ui::TForm1::Acts::OnListedRows);
  }
  st.counters["cards"] = program.index.record_count;
}

// Add's step alone: prepared for the dialog (what the click costs now), and the blank card
// written and linked (what the click wrote before OK was the only write).
void step(benchmark::State& st, bool write) {
  bench::enter_folder();
  FirstClassListed w;
  app::Program& program = w.program;
  ui::TForm1& main = w.main;
  for (auto _ : st) {
    const bool done = write ? edit::append_step(program.file, program.index, main.listing)
                            : edit::prepare_append_step(program.file, program.index, main.listing);
    if (!done) st.SkipWithError("the step refused");
  }
}

BENCHMARK_CAPTURE(step, prepared, false)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(step, written, true)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(add_click, cancel, false)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(add_click, ok, true)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

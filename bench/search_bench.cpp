// The listing walk over a data file of 1,000,000 cards: keyword searches that find a
// hundred cards, with and without folding, the bare walk, and a plain class listing.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "defs/definitions.h"
#include "support/scripted_host.h"
#include "make_cards.h"
#include "search/fold.h"
#include "search/listing.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "os/file_layer.h"
#include "text/cp932.h"

namespace {

constexpr std::int32_t kCards = 1000000;

// The data file, built once in a temporary folder and removed at exit.
struct CardFile {
  std::string folder;
  host::ScriptedHost host;
  store::DataFile file{os::posix_file_layer(), host};
  store::ChainIndex index;
  defs::Definitions defs;

  CardFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mogura-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    const std::string path = folder + "/QA.QAF";
    bench::CardFileShape shape;
    shape.cards = kCards;
    bench::make_card_file(path, shape);
    file.open_file(path, os::OpenMode::ReadWrite);
    file.data_file_open = true;
    if (store::file_read_all(file, index) != store::WalkResult::Loaded) throw std::runtime_error("bad card file");
    for (int c = 1; c <= 10; ++c) defs.class_names[static_cast<std::size_t>(c)] = "class" + std::to_string(c);
    defs.attr_names = {"", "Q", "A", "Memo"};
    search::fill_fold_tables();
  }
  ~CardFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

CardFile& card_file() {
  static CardFile f;
  return f;
}

void run_listing(benchmark::State& st, const search::SearchTexts& texts, int aimai, int current_class,
                 int and_or_mode = 2) {
  CardFile& f = card_file();
  search::SearchState state;
  state.aimai = aimai;
  state.and_or_mode = and_or_mode;
  std::size_t rows = 0;
  for (auto _ : st) {
    const auto listed = search::file_read_quiz(f.file, f.index, f.defs, state, texts, current_class);
    rows = listed.size();
    benchmark::DoNotOptimize(listed.data());
  }
  st.counters["rows"] = static_cast<double>(rows);
}

// Whole walks: every card is read and asked.
void walk(benchmark::State& st, const search::SearchTexts& texts, int aimai, int and_or_mode = 2) {
  run_listing(st, texts, aimai, 1, and_or_mode);
  st.counters["cards/s"] =
      benchmark::Counter(static_cast<double>(kCards), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SearchLatin(benchmark::State& st) { walk(st, {bench::kRareLatin, "", ""}, 0); }
void BM_SearchLatinFolded(benchmark::State& st) { walk(st, {bench::kRareLatin, "", ""}, 1); }
void BM_SearchKana(benchmark::State& st) { walk(st, {text::sj(bench::kRareKana), "", ""}, 0); }
void BM_SearchNarrowKanaFolded(benchmark::State& st) { walk(st, {text::sj(bench::kRareNarrowKana), "", ""}, 1); }
void BM_SearchTwoKeywordsAndFolded(benchmark::State& st) {
  walk(st, {bench::kRareLatin, text::sj(bench::kRareNarrowKana), ""}, 1, 1);
}
// The floor: a note keyword that no card holds, so the walk costs what reading costs.
void BM_WalkOnly(benchmark::State& st) { walk(st, {"", "", "#"}, 0); }
// A class listing ends at the 5000th row.
void BM_ClassListing(benchmark::State& st) { run_listing(st, {}, 0, 5); }

// With repetitions, the fastest run shows the cost best on a busy machine.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_SearchLatin)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_SearchLatinFolded)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_SearchKana)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_SearchNarrowKanaFolded)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_SearchTwoKeywordsAndFolded)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_WalkOnly)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_ClassListing)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace

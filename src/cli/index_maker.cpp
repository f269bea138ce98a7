/*
 * Runs one index build at lowered priority: checks the arguments, opens the data file through a
 * Program, then has SearchIndex make the index, and tells the outcome by exit code.
 */
#include "cli/index_maker.h"

#include <signal.h>
#include <sys/resource.h>

#include <exception>

#include "app/program.h"
#include "cli/cli_host.h"
#include "cli/options.h"
#include "cardindex/search_index.h"
#include "os/file_layer.h"

namespace cli {

int run_index_maker(const std::vector<std::string>& args) {
  if (args.empty() || (args.size() != 1 && args.size() != 3) || (args.size() == 3 && args[1] != "--halt-at"))
    return kUsage;
  // Text that is no number gives 0, which sets no halt.
  const int halt_at = args.size() == 3 ? std::atoi(args[2].c_str()) : 0;
  // Behind the user's work: below it in the processor's queue.
  ::setpriority(PRIO_PROCESS, 0, 10);
  const std::optional<std::string> dir = cardindex::default_cache_dir();
  if (!dir) return kReported;
  try {
    CliHost host;
    app::Program program(os::posix_file_layer(), host);
    program.file.use = store::DataFile::Use::Beside;
    program.file.data_file_name = args[0];
    cardindex::SearchIndex index(*dir);
    if (halt_at > 0) {
      index.at_each_step([halt_at](int step) {
        // SIGKILL cannot be caught, so no destructor or signal handler runs first.
        if (step == halt_at) ::raise(SIGKILL);
      });
    }
    program.file.quiz_open();
    return index.make_here(program.file, program.index) ? kDone : kReported;
  } catch (const std::exception&) {
    // main calls this outside its try block: an exception let through would reach std::terminate.
    return kReported;
  }
}

}  // namespace cli

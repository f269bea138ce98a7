// mogura: the command-line front end on the same operations as the desktop program.
#include <cerrno>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/index_maker.h"
#include "cli/options.h"
#include "cli/process_guard.h"
#include "cli/tool.h"
#include "os/io_result.h"
#include "os/process.h"
#include "text/cp932.h"

int main(int argc, char** argv) {
  using namespace cli;
  guard_process();
  // The converters are loaded while descriptors are still free, so that a command that
  // later runs short of them can still tell so.
  if (const int err = text::prepare_conversions()) return report_io_failure(os::io_error_from_errno(err));
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == kMakeIndex) return run_index_maker({args.begin() + 1, args.end()});
  try {
    // -C DIR and --no-index may stand before the command; --no-index is the command's.
    bool no_index = false;
    while (!args.empty() && (args[0] == "-C" || args[0] == "--no-index")) {
      if (args[0] == "--no-index") {
        no_index = true;
        args.erase(args.begin());
        continue;
      }
      if (args.size() < 2) break;
      if (os::change_dir(args[1]) != 0) {
        std::cerr << "mogura: フォルダ " << args[1] << " に移れません\n";
        return kUsage;
      }
      args.erase(args.begin(), args.begin() + 2);
    }
    if (no_index && !args.empty()) args.push_back("--no-index");
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
      std::cerr << kUsageText;
      return args.empty() ? kUsage : kDone;
    }
    std::string command = args[0];
    args.erase(args.begin());
    Tool tool;
    const int code = finish_output(tool.run(std::move(command), std::move(args)));
    tool.index_behind();
    return code;
  } catch (const UsageError& e) {
    std::cerr << "mogura: " << e.what << '\n' << kUsageText;
    return kUsage;
  } catch (const Refusal& e) {
    std::cerr << "mogura: " << e.what << '\n';
    return kReported;
  } catch (const os::IoError& e) {
    finish_output(kIoFailure);
    return report_io_failure(e);
  } catch (const std::bad_alloc&) {
    // The command's temporary file went as the command was unwound; the old file stands.
    finish_output(kIoFailure);
    return report_io_failure(os::IoError(os::kOutOfMemory));
  } catch (const std::system_error& e) {
    // A call of the system failed outside the file layer (a converter, a thread): its
    // reason as the I/O error of its errno.
    finish_output(kIoFailure);
    const bool errno_code =
        e.code().category() == std::generic_category() || e.code().category() == std::system_category();
    return report_io_failure(os::io_error_from_errno(errno_code ? e.code().value() : EIO));
  }
}

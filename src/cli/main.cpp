// mogura: the command-line front end on the same operations as the desktop program.
#include <cerrno>
#include <chrono>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/help.h"
#include "cli/index_maker.h"
#include "cli/options.h"
#include "cli/process_guard.h"
#include "cli/tool.h"
#include "os/folder_lock.h"
#include "os/io_result.h"
#include "os/process.h"
#include "text/cp932.h"

namespace {

using namespace cli;

// -C DIR and --no-index taken from before the command; --no-index is then the command's.
// A folder that cannot be entered is bad usage.
void take_leading_options(std::vector<std::string>& args) {
  bool no_index = false;
  while (!args.empty() && (args[0] == "-C" || args[0] == "--no-index")) {
    if (args[0] == "--no-index") {
      no_index = true;
      args.erase(args.begin());
      continue;
    }
    if (args.size() < 2) throw UsageError{"-C には値が要ります"};
    if (os::change_dir(args[1]) != 0) throw UsageError{"フォルダ " + args[1] + " に移れません"};
    args.erase(args.begin(), args.begin() + 2);
  }
  if (no_index && !args.empty()) args.push_back("--no-index");
}

// Where bad usage points to: the command's help when a command was named.
std::string usage_hint(std::vector<std::string> args) {
  while (!args.empty() && (args[0] == "--no-index" || (args[0] == "-C" && args.size() >= 2))) {
    args.erase(args.begin(), args.begin() + (args[0] == "-C" ? 2 : 1));
  }
  std::string name = args.empty() ? std::string() : args[0];
  if (name == "class" && args.size() > 1 && !args[1].starts_with("-")) name += " " + args[1];
  if (!has_help(name) && name.starts_with("class ")) name = "class";
  return has_help(name) ? "mogura " + name + " --help" : "mogura --help";
}

// A command beside a writer at work waits for its end rather than being refused after
// a second: a large change holds the folder for seconds. Why it stands still is said
// once, after its first second.
void wait_out_other_programs() {
  constexpr auto kBound = std::chrono::seconds(30);
  os::set_hold_wait(kBound, [told = false](os::Hold how) mutable {
    if (told) return;
    told = true;
    std::cerr << (how == os::Hold::Shared
                      ? "mogura: ほかのプログラムがこのフォルダに書き込み中です。終わるのを待っています\n"
                      : "mogura: ほかのプログラムがこのフォルダを使っています。終わるのを待っています\n");
  });
}

int run_command(std::vector<std::string> args) {
  take_leading_options(args);
  if (args.empty()) throw UsageError{"コマンドがありません"};
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << program_help();
    return finish_output(kDone);
  }
  if (args[0] == "--version") {
    std::cout << version_text();
    return finish_output(kDone);
  }
  std::string command = args[0];
  args.erase(args.begin());
  Tool tool;
  const int code = finish_output(tool.run(std::move(command), std::move(args)));
  tool.index_behind();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  guard_process();
  wait_out_other_programs();
  // The converters are loaded while descriptors are still free, so that a command that
  // later runs short of them can still tell so.
  if (const int err = text::prepare_conversions()) return report_io_failure(os::io_error_from_errno(err));
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == kMakeIndex) return run_index_maker({args.begin() + 1, args.end()});
  try {
    return run_command(args);
  } catch (const UsageError& e) {
    // One line: what is wrong, and where the usage is told.
    std::cerr << "mogura: " << e.what << " (詳しくは " << usage_hint(args) << ")\n";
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

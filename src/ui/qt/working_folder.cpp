/*
 * Settles the working directory in two steps: a choice that touches no more of the disk than
 * comparing two folders, then the entry, which may create the folder and changes the process's
 * directory. The create flag carries the difference between the cases from one step to the other.
 */
#include "ui/qt/working_folder.h"

#include <filesystem>
#include <system_error>

#include "os/io_result.h"
#include "os/path_rule.h"
#include "os/process.h"

namespace ui::qt {
namespace {

namespace fs = std::filesystem;

bool same_folder(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so a symbolic link to the home folder
  // matches it. A path that cannot be examined counts as different.
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

FolderChoice choose_working_folder(const std::string& given, const std::string& current,
                                   const std::optional<std::string>& home,
                                   const std::optional<std::string>& xdg_data_home) {
  // With create false, a mistyped folder gives an error on entry instead of being made.
  if (!given.empty()) return {given, false};
  if (!home || home->empty() || !same_folder(current, *home)) return {current, false};
  const bool xdg_usable = xdg_data_home && os::is_absolute(*xdg_data_home);
  const fs::path base = xdg_usable ? fs::path(*xdg_data_home) : fs::path(*home) / ".local" / "share";
  return {(base / "mogura-techo").string(), true};
}

// In the words of the standard error box, as the program's other messages are.
std::string enter_working_folder(const FolderChoice& choice) {
  if (choice.create) {
    std::error_code ec;
    fs::create_directories(choice.folder, ec);
    if (ec) return choice.folder + ": " + os::standard_error_words(os::io_code_from_errno(ec.value()));
  }
  if (const int err = os::change_dir(choice.folder)) {
    return choice.folder + ": " + os::standard_error_words(os::io_code_from_errno(err));
  }
  return {};
}

}  // namespace ui::qt

/*
 * Clears a folder of temporaries whose maker is gone: a name has to fit the pattern, then the file
 * has to open and its lock be had, before it is removed. A file that fails a step is passed over,
 * and a folder that cannot be listed counts as none removed.
 */
#include "os/leftovers.h"

#include <cctype>
#include <vector>

namespace os {

bool temporary_name(std::string_view name, std::string_view name_end) {
  constexpr std::string_view kTail = ".tmp";
  constexpr std::size_t kLetters = 6;
  if (name.size() < 1 + 1 + kLetters + kTail.size()) return false;
  if (name.substr(name.size() - kTail.size()) != kTail) return false;
  // QA.QAF.ab12Cd.tmp has 17 characters, so the dot before the letters is at 17 - 4 - 6 - 1 = 6.
  const std::size_t dot = name.size() - kTail.size() - kLetters - 1;
  if (name[dot] != '.') return false;
  for (std::size_t i = dot + 1; i < dot + 1 + kLetters; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  const std::string_view stem = name.substr(0, dot);
  return !stem.empty() && stem.size() >= name_end.size() && stem.substr(stem.size() - name_end.size()) == name_end;
}

int remove_leftover_temporaries(FileLayer& fs, const std::string& folder, std::string_view name_end) {
  std::vector<std::string> names;
  if (fs.list_folder(folder, names) != 0) return 0;
  int removed = 0;
  for (const std::string& name : names) {
    if (!temporary_name(name, name_end)) continue;
    const std::string full = folder + "/" + name;
    int h = -1;
    if (fs.open(full, OpenMode::ReadOnly, h) != 0) continue;
    // Its maker holds the lock until the rename: a lock had here is nobody's.
    if (fs.lock(h) == 0 && fs.remove(full) == 0) ++removed;
    // Closing gives up the lock, so it comes after the removal.
    fs.close(h);
  }
  return removed;
}

}  // namespace os

// The backup commands: the working folder's backups listed, and one restored.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "backup/backup_place.h"
#include "backup/restore.h"
#include "cli/json_out.h"
#include "cli/tool.h"
#include "os/keep_hook.h"
#include "os/path_rule.h"

namespace cli {
namespace {

std::vector<backup::Backup> backups_of_working_folder(app::Program& program) {
  const std::optional<std::string> root = backup::backups_root();
  if (!root) return {};
  const std::optional<std::string> folder = backup::backup_folder_of(*root, os::folder_of(program.data_path()));
  return folder ? backup::list_backups(*folder) : std::vector<backup::Backup>{};
}

// Local time, as "2026-12-20 12:40:05" or, for JSON, "2026-12-20T12:40:05+09:00".
std::string local_time(std::int64_t t, bool iso) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char text[64];
  std::strftime(text, sizeof text, iso ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S", &tm);
  std::string out = text;
  if (iso) {
    const int off = static_cast<int>(tm.tm_gmtoff / 60);
    const int away = off < 0 ? -off : off;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", off < 0 ? '-' : '+', away / 60 % 100, away % 60);
    out += zone;
  }
  return out;
}

void no_backups() { std::cerr << "mogura: no backups of this folder\n"; }

}  // namespace

// One line a backup, newest first: its number, time, card count and what came after it,
// separated by tabs; with --json, an object a line. None is reported.
int Tool::cmd_backups(Options& o) {
  const std::vector<backup::Backup> all = backups_of_working_folder(program_);
  if (all.empty()) {
    no_backups();
    return kReported;
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const backup::Backup& b = all[i];
    if (o.json) {
      print_line({{"number", i + 1},
                  {"time", local_time(b.time, true)},
                  {"unix_time", b.time},
                  {"cards", b.cards},
                  {"reason", b.reason},
                  {"path", b.path}});
      continue;
    }
    std::cout << i + 1 << '\t' << local_time(b.time, false) << '\t' << b.cards << '\t' << b.reason << '\n';
  }
  return kDone;
}

// Backup N back as the working folder's files; the state before is kept as a backup first,
// or nothing is restored.
int Tool::cmd_restore(Options& o) {
  const int number = o.numbers[0];
  const std::vector<backup::Backup> all = backups_of_working_folder(program_);
  if (number < 1 || static_cast<std::size_t>(number) > all.size()) {
    if (all.empty()) {
      no_backups();
    } else {
      std::cerr << "mogura: no backup " << number << " (1 to " << all.size() << ")\n";
    }
    return kReported;
  }
  if (program_.file.data_file_open) program_.file.f_close();
  try {
    backup::restore_backup(program_.fs, all[static_cast<std::size_t>(number) - 1], program_.data_path(),
                           program_.file.keep_hook, std::nullopt, program_.file.journal());
  } catch (const os::StateNotKept&) {
    return kReported;  // the keeper has told why; the folder is as it was
  }
  return kDone;
}

}  // namespace cli

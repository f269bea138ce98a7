// The backup commands: the working folder's backups (or every folder's) listed, and one
// restored.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "backup/backup_place.h"
#include "backup/rotation.h"
#include "cli/json_out.h"
#include "cli/tool.h"

namespace cli {
namespace {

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

const char* kind_word(const backup::Backup& b) { return b.kind == backup::Kind::Full ? "full" : "changes"; }

// One backup: a tab-separated line, or an object with --json; `folder` given where the
// listing is of every folder.
void print_backup(const Options& o, std::size_t number, const backup::Backup& b,
                  const backup::FolderBackups* folder) {
  if (o.json) {
    nlohmann::ordered_json fields{{"number", number},       {"time", local_time(b.time, true)},
                                  {"unix_time", b.time},    {"cards", b.cards},
                                  {"reason", b.reason},     {"kind", kind_word(b)},
                                  {"sequence", b.sequence}, {"space", b.space},
                                  {"path", b.path}};
    if (folder) {
      fields["folder"] = folder->folder;
      fields["folder_there"] = folder->folder_there;
    }
    print_line(fields);
    return;
  }
  std::cout << number << '\t' << local_time(b.time, false) << '\t' << b.cards << '\t' << b.reason << '\t'
            << kind_word(b) << '\t' << b.space;
  if (folder) std::cout << '\t' << folder->folder << (folder->folder_there ? "" : "\t(gone)");
  std::cout << '\n';
}

void no_backups() {
  std::cerr << "mogura: このフォルダのバックアップはありません (mogura backups --all ですべてのフォルダのものを一覧します)\n";
}

}  // namespace

// One line a backup, newest first: its number, time, card count, what came after it (what
// restoring it undoes), whether it is a full one or the changes of an edit in place, and
// the bytes it takes, separated by tabs; then the total and the budget. With --all, every
// folder's backups, each line ending in the folder. With --json, an object a line.
int Tool::cmd_backups(Options& o) {
  const std::optional<std::string> root = backup::backups_root();
  if (o.every_folder) {
    bool any = false;
    if (root) {
      for (const backup::FolderBackups& f : backup::every_backup_folder(program_.fs, *root)) {
        const std::vector<backup::Backup> all = backup::list_backups(program_.fs, f.backup_folder);
        for (std::size_t i = 0; i < all.size(); ++i) print_backup(o, i + 1, all[i], &f);
        any = any || !all.empty();
      }
    }
    if (!any) std::cerr << "mogura: バックアップはありません\n";
    return any ? kDone : kReported;
  }
  const std::vector<backup::Backup> all = program_.backups();
  if (all.empty()) {
    no_backups();
    return kReported;
  }
  std::int64_t total = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    print_backup(o, i + 1, all[i], nullptr);
    total += all[i].space;
  }
  os::FileInfo data;
  const std::int64_t budget = backup::backup_budget(program_.fs.look(program_.data_path(), data) == 0 ? data.bytes : 0);
  if (o.json) {
    print_line({{"total_space", total}, {"budget", budget}});
  } else {
    std::cout << "total\t" << total << '\t' << "budget\t" << budget << '\n';
  }
  return kDone;
}

// Backup N (of this folder, or of the folder --from names) back as the working folder's
// files; the state before is kept as a backup first, or nothing is restored.
int Tool::cmd_restore(Options& o) {
  const int number = o.numbers[0];
  const std::vector<backup::Backup> all = program_.backups(o.from);
  if (number < 1 || static_cast<std::size_t>(number) > all.size()) {
    if (all.empty()) {
      if (o.from) {
        std::cerr << "mogura: " << *o.from << " のバックアップはありません\n";
      } else {
        no_backups();
      }
    } else {
      std::cerr << "mogura: バックアップ " << number << " はありません (1 から " << all.size() << ")\n";
    }
    return kReported;
  }
  const app::Program::Restored r = program_.restore_backup(static_cast<std::size_t>(number) - 1, o.from);
  if (!r.refusal.empty()) host_.message_box(r.refusal, app::Program::restore_caption(), host::Buttons::Ok);
  return r.done ? kDone : kReported;
}

}  // namespace cli

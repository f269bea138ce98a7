// backup_cost_bench: the time and space a backup costs for an edit of a big folder.
//
//   backup_cost_bench BEFORE AFTER [REASON]
//
// BEFORE and AFTER are the same working folder before and after one edit in place (made
// by mogura on a copy). The records and definition files that differ are the
// before-images the edit's change hands the keeper; the keeper keeps them as a backup of
// changes under $XDG_DATA_HOME, and this prints how long that took and the bytes the
// backup takes. bench/run_backup_cost.sh drives it for an add and a class insert.
#include <chrono>
#include <cstdio>
#include <string>

#include "backup/backup_place.h"
#include "backup/keeper.h"
#include "os/file_layer.h"
#include "os/keep_hook.h"
#include "store/quiz_record.h"

namespace {

std::string read_or_empty(os::FileLayer& fs, const std::string& path, bool& there) {
  there = backup::exists(fs, path);
  return there ? backup::read_small_file(fs, path) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: backup_cost_bench BEFORE AFTER [REASON]\n");
    return 64;
  }
  os::FileLayer& fs = os::posix_file_layer();
  const std::string before = argv[1], after = argv[2], reason = argc > 3 ? argv[3] : "edit";
  bool there = false;
  const std::string old_data = read_or_empty(fs, before + "/QA.QAF", there);
  const std::string new_data = read_or_empty(fs, after + "/QA.QAF", there);
  os::BeforeImages images;
  images.old_size = static_cast<std::int64_t>(old_data.size());
  const std::size_t record = store::kRecordSize;
  for (std::size_t at = 0; at < old_data.size(); at += record) {
    if (at >= new_data.size() || old_data.compare(at, record, new_data, at, record) != 0) {
      images.records.emplace_back(static_cast<std::int64_t>(at), old_data.substr(at, record));
    }
  }
  for (const char* name : backup::kKeptFiles) {
    if (std::string_view(name) == backup::kDataFile) continue;
    bool was = false, is = false;
    const std::string old_file = read_or_empty(fs, before + "/" + name, was);
    const std::string new_file = read_or_empty(fs, after + "/" + name, is);
    if (was != is || old_file != new_file) {
      images.files.emplace_back(name, was ? std::optional<std::string>(old_file) : std::nullopt);
    }
  }
  std::string real;
  fs.real_path(before + "/QA.QAF", real);
  backup::Keeper keeper(
      fs, backup::backups_root(), [] { return backup::Clock::now(); },
      [](const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); }, [] { return -1; });
  const auto start = std::chrono::steady_clock::now();
  const bool kept = keeper.keep_before_images(real, images, reason, os::Keeping::Required);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!kept || !keeper.last_made()) return 1;
  std::printf("%s: %zu records rewritten, kept %s in %.3f s, %lld bytes\n", reason.c_str(), images.records.size(),
              keeper.last_made()->kind == backup::Kind::Full ? "whole" : "as changes", seconds,
              static_cast<long long>(keeper.last_made()->space));
  return 0;
}

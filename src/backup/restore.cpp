#include "backup/restore.h"

#include <list>
#include <vector>

#include "backup/backup_files.h"
#include "store/io_result.h"
#include "store/path_rule.h"
#include "store/text_io.h"

namespace backup {
namespace {

// The bytes of `from` appended to `to`.
void copy_into(store::FileLayer& fs, const std::string& from, store::ReplacingFile& to) {
  int h = -1;
  if (int rc = fs.open(from, store::OpenMode::ReadOnly, h)) throw store::IoError(rc);
  std::string piece(store::kHugeStretch, '\0');
  std::int64_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (int rc = fs.read_at(h, at, piece.data(), piece.size(), got)) {
      fs.close(h);
      throw store::IoError(rc);
    }
    if (got == 0) break;
    to.append(std::string_view(piece.data(), got));
    at += static_cast<std::int64_t>(got);
  }
  if (int rc = fs.close(h)) throw store::IoError(rc);
}

}  // namespace

void restore_backup(store::FileLayer& fs, const Backup& b, const std::string& data_path, store::KeepHook* keep,
                    std::optional<store::FileId> own) {
  const std::string folder = store::folder_of(data_path);
  // Every file is made and held before the first rename, so a refusal changes nothing.
  std::list<store::ReplacingFile> out;
  for (const char* name : kKeptFiles) {
    const std::string from = b.path + "/" + name;
    const bool data = name == kKeptFiles[0];
    // A backup always holds the data file; a definition file may not have been there.
    if (!data && !exists(from)) continue;
    const std::string target = data ? data_path : folder + "/" + name;
    store::ReplacingFile& file = out.emplace_back(fs, target, own);
    // A restore that cannot keep the state it replaces would lose it for good.
    if (data) file.keep_before_rename(keep, data_path, "restore", store::Keeping::Required);
    copy_into(fs, from, file);
  }
  for (store::ReplacingFile& file : out) file.commit();
}

}  // namespace backup

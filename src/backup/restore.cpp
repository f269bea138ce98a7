#include "backup/restore.h"

#include <list>
#include <vector>

#include "backup/backup_files.h"
#include "os/io_result.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"

namespace backup {
namespace {

// The bytes of `from` appended to `to`.
void copy_into(os::FileLayer& fs, const std::string& from, os::ReplacingFile& to) {
  int h = -1;
  if (int rc = fs.open(from, os::OpenMode::ReadOnly, h)) throw os::IoError(rc);
  std::string piece(os::kHugeStretch, '\0');
  std::int64_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (int rc = fs.read_at(h, at, piece.data(), piece.size(), got)) {
      fs.close(h);
      throw os::IoError(rc);
    }
    if (got == 0) break;
    to.append(std::string_view(piece.data(), got));
    at += static_cast<std::int64_t>(got);
  }
  if (int rc = fs.close(h)) throw os::IoError(rc);
}

}  // namespace

void restore_backup(os::FileLayer& fs, const Backup& b, const std::string& data_path, os::KeepHook* keep,
                    std::optional<os::FileId> own, store::Journal* journal) {
  const std::string folder = os::folder_of(data_path);
  // Every file is made and held before the first rename, so a refusal changes nothing.
  std::list<os::ReplacingFile> out;
  for (const char* name : kKeptFiles) {
    const std::string from = b.path + "/" + name;
    const bool data = name == kKeptFiles[0];
    // A backup always holds the data file; a definition file may not have been there.
    if (!data && !exists(from)) continue;
    const std::string target = data ? data_path : folder + "/" + name;
    os::ReplacingFile& file = out.emplace_back(fs, target, own);
    // A restore that cannot keep the state it replaces would lose it for good.
    if (data) file.keep_before_rename(keep, data_path, "restore", os::Keeping::Required);
    copy_into(fs, from, file);
    if (!data && journal) {
      // The definition file as the restore leaves it, in the journal before QA.QAF is renamed.
      std::string contents;
      int h = -1;
      if (int rc = fs.open(from, os::OpenMode::ReadOnly, h)) throw os::IoError(rc);
      std::int64_t bytes = 0;
      std::size_t got = 0;
      int rc = fs.size(h, bytes);
      if (rc == 0) {
        contents.resize(static_cast<std::size_t>(bytes));
        rc = fs.read_at(h, 0, contents.data(), contents.size(), got);
      }
      fs.close(h);
      if (rc) throw os::IoError(rc);
      journal->will_become(target, std::move(contents));
    }
  }
  // QA.QAF first: its rename is the restore's commit point.
  for (os::ReplacingFile& file : out) file.commit();
}

}  // namespace backup

#include "backup/restore.h"

#include <unistd.h>

#include <algorithm>
#include <list>
#include <map>

#include "backup/backup_files.h"
#include "os/io_result.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "text/cp932.h"

namespace backup {
namespace {

[[noreturn]] void refuse(const char* why, const std::string& path) {
  throw Refused{text::sj(why) + "\n" + text::from_utf8(path).value_or(path)};
}

// Refuses a backup that is not as it was made.
void check(os::FileLayer& fs, const Backup& b) {
  for (const std::string& name : folder_names(fs, b.path)) {
    const std::optional<os::FileInfo> f = look(fs, b.path + "/" + name);
    if (!f || f->kind != os::FileKind::Regular) {
      refuse("バックアップにリンクか特殊なファイルがあるため、戻せません。", b.path + "/" + name);
    }
  }
  const std::string data = b.path + "/" + std::string(b.kind == Kind::Full ? kDataFile : kBeforeFile);
  const bool listed = std::any_of(b.files.begin(), b.files.end(), [&](const KeptFile& f) {
    return f.name == (b.kind == Kind::Full ? kDataFile : kBeforeFile);
  });
  // One made before files were summed is taken as it is, but for a data file that is
  // missing or empty.
  if (b.files.empty()) {
    const std::optional<os::FileInfo> f = look(fs, data);
    if (!f) throw os::IoError(os::kFileNotFound);
    if (f->bytes == 0) refuse("バックアップのファイルが作られたときと違うため、戻せません。", data);
    return;
  }
  if (!listed) refuse("バックアップのファイルが作られたときと違うため、戻せません。", data);
  for (const KeptFile& f : b.files) {
    const std::string path = b.path + "/" + f.name;
    if (!exists(fs, path) || sum_of_file(fs, path) != f.sum) {
      refuse("バックアップのファイルが作られたときと違うため、戻せません。", path);
    }
  }
}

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

// What the folder's files become: for each name, the file whose bytes it takes, or
// nothing where it goes; a name not here is left as it is.
using Sources = std::map<std::string, std::optional<std::string>>;

// Undoes the backup of changes `b` on the open file `h` and in `sources`.
void undo(os::FileLayer& fs, const Backup& b, int h, Sources& sources) {
  for (const auto& [offset, bytes] : read_before_records(read_small_file(fs, b.path + "/" + std::string(kBeforeFile)))) {
    if (int rc = fs.write_at(h, offset, bytes.data(), bytes.size())) throw os::IoError(rc);
  }
  if (int rc = fs.truncate(h, b.old_size)) throw os::IoError(rc);
  for (const KeptFile& f : b.files) {
    if (f.name != kBeforeFile) sources[f.name] = b.path + "/" + f.name;
  }
  for (const std::string& name : b.absent) sources[name] = std::nullopt;
}

// Removes a file on every road out.
struct Scratch {
  os::FileLayer& fs;
  std::string path;
  ~Scratch() {
    if (!path.empty()) remove_tree(fs, path);
  }
};

// The backups a restore of all[index] reads, from all[top] down to it: the base is the
// folder as it is where the first is a backup of changes, else the full backup they
// were taken over (`over_base`). A gap in their sequence refuses the restore.
struct Reading {
  std::size_t top;
  bool over_base;
};
Reading backups_to_read(os::FileLayer& fs, const std::vector<Backup>& all, std::size_t index,
                        std::int64_t last_sequence) {
  const Backup& wanted = all.at(index);
  std::size_t top = index;
  while (wanted.kind == Kind::Changes && top > 0 && all[top - 1].kind == Kind::Changes) --top;
  const bool over_base = wanted.kind == Kind::Changes && top > 0;
  if (over_base) --top;
  for (std::size_t i = top; i < index; ++i) {
    if (all[i].sequence != all[i + 1].sequence + 1) {
      refuse("このバックアップを戻すのに要るバックアップが欠けているため、戻せません。", all[i + 1].path);
    }
  }
  if (wanted.kind == Kind::Changes && !over_base && all[0].sequence != last_sequence) {
    refuse("このバックアップを戻すのに要るバックアップが欠けているため、戻せません。", all[0].path);
  }
  for (std::size_t i = top; i <= index; ++i) check(fs, all[i]);
  return {top, over_base};
}

// The data file undone, from `base_data`, through the backups of changes read, in a
// scratch copy beside them (scratch.path), their other files noted in `sources`.
void undo_into_scratch(os::FileLayer& fs, const std::vector<Backup>& all, std::size_t index, const Reading& r,
                       const std::string& base_data, Scratch& scratch, Sources& sources) {
  scratch.path = os::folder_of(all[index].path) + "/" + std::string(kRestoringPrefix) + std::to_string(::getpid());
  remove_tree(fs, scratch.path);
  copy_file(fs, base_data, scratch.path);
  int h = -1;
  if (int rc = fs.open(scratch.path, os::OpenMode::ReadWrite, h)) throw os::IoError(rc);
  try {
    for (std::size_t i = r.over_base ? r.top + 1 : r.top; i <= index; ++i) undo(fs, all[i], h, sources);
  } catch (...) {
    fs.close(h);
    throw;
  }
  if (int rc = fs.close(h)) throw os::IoError(rc);
}

// The folder's files replaced: QA.QAF by the bytes of `data_from`, the others as
// `sources` says. Every file is made and held before the first rename, so a refusal
// changes nothing.
void replace_files(os::FileLayer& fs, const std::string& data_path, const std::string& data_from,
                   const Sources& sources, os::KeepHook* keep, std::optional<os::FileId> own,
                   store::Journal* journal) {
  const std::string folder = os::folder_of(data_path);
  std::list<os::ReplacingFile> out;
  os::ReplacingFile& data = out.emplace_back(fs, data_path, own);
  // A restore that cannot keep the state it replaces would lose it for good.
  data.keep_before_rename(keep, data_path, "restore", os::Keeping::Required);
  copy_into(fs, data_from, data);
  std::vector<std::string> gone;
  for (const auto& [name, from] : sources) {
    if (!from) {
      gone.push_back(folder + "/" + name);
      continue;
    }
    const std::string target = folder + "/" + name;
    copy_into(fs, *from, out.emplace_back(fs, target, own));
    // The definition file as the restore leaves it, in the journal before QA.QAF is renamed.
    if (journal) journal->will_become(target, os::read_whole_file(fs, *from));
  }
  // QA.QAF first: its rename is the restore's commit point.
  for (os::ReplacingFile& file : out) file.commit();
  for (const std::string& path : gone) {
    if (int rc = fs.remove(path); rc && rc != os::kFileNotFound) throw os::IoError(rc);
  }
  if (!gone.empty()) fs.sync_dir(folder);
}

}  // namespace

void restore_backup(os::FileLayer& fs, const std::vector<Backup>& all, std::size_t index, std::int64_t last_sequence,
                    const std::string& data_path, os::KeepHook* keep, std::optional<os::FileId> own,
                    store::Journal* journal) {
  const Backup& wanted = all.at(index);
  const Reading r = backups_to_read(fs, all, index, last_sequence);
  Sources sources;
  std::string data_from;
  Scratch scratch{fs, ""};
  if (wanted.kind == Kind::Full || r.over_base) {
    const Backup& base = all[r.top];
    data_from = base.path + "/" + std::string(kDataFile);
    for (const char* name : kKeptFiles) {
      if (name != kDataFile && exists(fs, base.path + "/" + name)) sources[name] = base.path + "/" + name;
    }
  }
  if (wanted.kind == Kind::Changes) {
    undo_into_scratch(fs, all, index, r, r.over_base ? data_from : data_path, scratch, sources);
    data_from = scratch.path;
  }
  replace_files(fs, data_path, data_from, sources, keep, own, journal);
}

}  // namespace backup

#include "store/transaction.h"

#include <algorithm>
#include <mutex>

#include "os/io_result.h"
#include "os/leftovers.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "store/data_file.h"
#include "store/quiz_record.h"

namespace store {
namespace {

// The journals this program's running changes write: never played back from here.
std::mutex live_mutex;
std::vector<std::string> live;

bool is_live(const std::string& path) {
  std::lock_guard<std::mutex> hold(live_mutex);
  return std::find(live.begin(), live.end(), path) != live.end();
}

void set_live(const std::string& path, bool on) {
  std::lock_guard<std::mutex> hold(live_mutex);
  if (on) {
    live.push_back(path);
  } else if (const auto it = std::find(live.begin(), live.end(), path); it != live.end()) {
    live.erase(it);
  }
}

// The whole file at `path`: 0, kFileNotFound, or the code of the failure.
int read_whole(os::FileLayer& fs, const std::string& path, std::string& out) {
  out.clear();
  int h = -1;
  if (const int rc = fs.open(path, os::OpenMode::ReadOnly, h)) return rc;
  std::int64_t bytes = 0;
  int rc = fs.size(h, bytes);
  if (rc == 0) {
    out.resize(static_cast<std::size_t>(bytes));
    std::size_t got = 0;
    rc = fs.read_at(h, 0, out.data(), out.size(), got);
    out.resize(got);
  }
  const int closed = fs.close(h);
  return rc ? rc : closed;
}

void check(int rc) {
  if (rc) throw os::IoError(rc);
}

// The definition file `f` of `folder` as the journal holds it; one that holds it already
// is not written (so that a full disk does not stop a roll back that has nothing to do).
void put_back(os::FileLayer& fs, const std::string& folder, const JournalFile& f) {
  // A name from the journal is a name in the folder, never a path elsewhere.
  if (f.name.empty() || f.name.find('/') != std::string::npos || f.name == "." || f.name == "..") return;
  const std::string full = folder + "/" + f.name;
  std::string now;
  const int rc = read_whole(fs, full, now);
  if (rc != 0 && rc != os::kFileNotFound) throw os::IoError(rc);
  const bool there = rc == 0;
  if (f.contents) {
    if (!there || now != *f.contents) os::write_whole_file(fs, full, *f.contents);
  } else if (there) {
    check(fs.remove(full));
  }
}

// Whether the data file `id` is the one the journal was made for (the roll back's case),
// not a replacement renamed over it past the commit point. In the folder the journal was
// made in, its numbers say so. In a copy of that folder (cp -a, rsync) every file has
// other numbers, and the journal says what the change was: one written in place never
// renames the data file, and one that replaces it has not renamed yet while the file
// still has the size and the time it had (the copy keeps them; the replacement is a file
// made since).
bool still_the_file(os::FileLayer& fs, const JournalContents& c, const std::string& folder,
                    const std::string& data_path, const os::FileId& id) {
  if (id == c.head.id) return true;
  os::FileId here;
  check(fs.identity(folder, here));
  if (!c.head.folder || *c.head.folder == here) return false;
  if (c.redo.empty()) return true;
  os::FileStatus now;
  check(fs.status(data_path, now));
  return now.size == c.head.size && now.mtime_ns == c.head.mtime_ns;
}

// Plays the journal at `path` back onto the folder of `data_path`, as the file header
// says; the journal goes last. The caller holds the folder exclusively.
Recovered play_back(os::FileLayer& fs, const std::string& path, const std::string& data_path, bool data_written = true) {
  const std::string folder = os::folder_of(data_path);
  std::string bytes;
  const int rc = read_whole(fs, path, bytes);
  if (rc == os::kFileNotFound) return Recovered::Nothing;
  check(rc);
  const std::optional<JournalContents> c = read_journal(bytes);
  Recovered result = Recovered::Ignored;
  if (c) {
    os::FileId id;
    const int found = fs.identity(data_path, id);
    if (found != 0 && found != os::kFileNotFound) throw os::IoError(found);
    const bool present = found == 0;
    const bool same = present == c->head.present && (!present || still_the_file(fs, *c, folder, data_path, id));
    if (same) {
      // A change given up before its first write to the data file leaves it alone: what
      // stopped it may be another program's hand on the file.
      if (present && data_written) {
        int h = -1;
        check(fs.open(data_path, os::OpenMode::ReadWrite, h));
        try {
          // Last to first, so that where a record was covered twice its first bytes stand.
          for (auto it = c->records.rbegin(); it != c->records.rend(); ++it) {
            check(fs.write_at(h, it->first, it->second.data(), it->second.size()));
          }
          std::int64_t now = 0;
          check(fs.size(h, now));
          if (now != c->head.size) check(fs.truncate(h, c->head.size));
          check(fs.sync(h));
        } catch (...) {
          fs.close(h);
          throw;
        }
        check(fs.close(h));
      }
      for (auto it = c->undo.rbegin(); it != c->undo.rend(); ++it) put_back(fs, folder, *it);
      result = Recovered::RolledBack;
    } else {
      for (const JournalFile& f : c->redo) put_back(fs, folder, f);
      result = Recovered::RolledForward;
    }
    if (!c->undo.empty() || !c->redo.empty()) check(fs.sync_dir(folder));
  }
  check(fs.remove(path));
  check(fs.sync_dir(folder));
  return result;
}

// A data file with another name besides its own (a backup linked to it, and the rename
// that was to follow it killed) would carry this change's writes into the other name too:
// it is copied to a file of its own first, renamed over its name.
void unshare_data_file(DataFile& file, const std::string& data_path) {
  os::FileLayer& fs = file.fs();
  std::uint64_t names = 1;
  if (fs.name_count(data_path, names) != 0 || names <= 1) return;
  const bool was_open = file.handle_open();
  // The record buffer is the caller's, about to be written: the reopen leaves it as it is.
  const QuizRecord buffer = file.record_buffer;
  const std::int32_t position = was_open ? file.position() : 0;
  if (was_open) file.close_checked();
  {
    os::ReplacingFile copy(fs, data_path);
    int h = -1;
    check(fs.open(data_path, os::OpenMode::ReadOnly, h));
    std::string piece(os::kHugeStretch, '\0');
    std::int64_t at = 0;
    for (;;) {
      std::size_t got = 0;
      if (const int rc = fs.read_at(h, at, piece.data(), piece.size(), got)) {
        fs.close(h);
        throw os::IoError(rc);
      }
      if (got == 0) break;
      copy.append(std::string_view(piece.data(), got));
      at += static_cast<std::int64_t>(got);
    }
    fs.close(h);
    copy.commit();
  }
  if (was_open) {
    file.open_file(data_path, os::OpenMode::ReadWrite);
    file.seek(position);
  }
  file.record_buffer = buffer;
}

}  // namespace

std::string journal_path(const std::string& data_path) { return data_path + ".journal"; }

Recovered recover(os::FileLayer& fs, const std::string& data_path) {
  const std::string path = journal_path(data_path);
  // The common case costs one look at the name, without a hold.
  os::FileId id;
  if (fs.identity(path, id) != 0 || is_live(path)) return Recovered::Nothing;
  // The writer of a journal holds the folder exclusively from before its first byte to
  // after its removal: once the hold is had here, the writer is gone.
  os::FolderHold hold;
  try {
    hold = os::FolderHold(os::folder_of(data_path));
  } catch (const os::IoError& e) {
    // A reader that met a dead writer's journal beside another reader that met it too:
    // one of them has the folder alone and plays it back, and then reads on, holding the
    // folder shared, for as long as its reading takes. The other finds the journal gone
    // and has nothing left to do; only one still there is a refusal.
    if (e.code() != os::kAccessDenied || fs.identity(path, id) == 0) throw;
    return Recovered::Nothing;
  }
  if (is_live(path)) return Recovered::Nothing;
  return play_back(fs, path, data_path);
}

Journal::Journal(os::FileLayer& fs, std::string data_path, os::KeepHook* hook, std::string reason)
    : fs_(fs),
      data_path_(std::move(data_path)),
      path_(journal_path(data_path_)),
      folder_(os::folder_of(data_path_)),
      hook_(hook),
      reason_(std::move(reason)) {
  const int found = fs_.identity(data_path_, head_.id);
  if (found != 0 && found != os::kFileNotFound) throw os::IoError(found);
  head_.present = found == 0;
  if (head_.present) {
    int h = -1;
    check(fs_.open(data_path_, os::OpenMode::ReadOnly, h));
    const int rc = fs_.size(h, head_.size);
    fs_.close(h);
    check(rc);
  }
  note_times();
}

void Journal::note_times() {
  os::FileId folder;
  if (fs_.identity(folder_, folder) == 0) head_.folder = folder;
  os::FileStatus st;
  if (head_.present && fs_.status(data_path_, st) == 0) head_.mtime_ns = st.mtime_ns;
}

Journal::~Journal() {
  if (handle_ >= 0) {
    fs_.close(handle_);
    set_live(path_, false);
  }
}

std::int32_t Journal::old_records() const { return static_cast<std::int32_t>(head_.size / kRecordSize); }

std::string Journal::name_in_folder(const std::string& full_name) const {
  const std::string folder = os::folder_of(full_name);
  if (folder != folder_) {
    // The data file opened by another name of its folder (a link to it, as the file
    // dialog gives it) beside definition files named from the working folder: one folder
    // still, and the definition files go into this change as well.
    os::FileId a, b;
    if (fs_.identity(folder, a) != 0 || fs_.identity(folder_, b) != 0 || !(a == b)) return {};
  }
  return full_name.substr(full_name.find_last_of('/') + 1);
}

void Journal::write_segment(const std::vector<std::pair<std::int64_t, std::string>>& records,
                            std::vector<JournalFile> undo, std::vector<JournalFile> redo) {
  const bool first = handle_ < 0;
  if (first) {
    set_live(path_, true);
    // Made anew: the recovery before this change removed any journal, and a file or link
    // planted under the name since is not written through.
    if (const int rc = fs_.open(path_, os::OpenMode::CreateNew, handle_)) {
      handle_ = -1;
      set_live(path_, false);
      throw os::IoError(rc);
    }
  }
  const std::string seg = journal_segment(first ? &head_ : nullptr, records, undo, redo);
  if (const int rc = fs_.write_at(handle_, written_, seg.data(), seg.size())) {
    // A segment cut short ends the journal where it was: what it covers is not written.
    fs_.truncate(handle_, written_);
    throw os::IoError(rc);
  }
  written_ += static_cast<std::int64_t>(seg.size());
  check(fs_.sync(handle_));
  if (first) check(fs_.sync_dir(folder_));
  // Safe on the disk; the keep hook hears of it when the change commits (the journal
  // still holds it then: a change cut short before is rolled back and needs no backup).
  if (hook_) {
    kept_.old_size = head_.size;
    kept_.records.insert(kept_.records.end(), records.begin(), records.end());
    for (JournalFile& f : undo) kept_.files.emplace_back(std::move(f.name), std::move(f.contents));
  }
}

void Journal::before_first_write(DataFile& file) {
  if (started()) return;
  unshare_data_file(file, data_path_);
  // The head names the file the writes go to.
  const int found = fs_.identity(data_path_, head_.id);
  if (found != 0 && found != os::kFileNotFound) throw os::IoError(found);
  note_times();
}

void Journal::cover_records(std::vector<std::pair<std::int32_t, std::string>> images) {
  std::vector<std::pair<std::int64_t, std::string>> records;
  records.reserve(images.size());
  for (auto& [r, b] : images) {
    if (covers(r)) continue;
    if (covered_.empty()) covered_.assign(static_cast<std::size_t>(old_records()), 0);
    covered_[static_cast<std::size_t>(r)] = 1;
    records.emplace_back(static_cast<std::int64_t>(r) * kRecordSize, std::move(b));
  }
  if (records.empty() && started()) return;
  write_segment(records, {}, {});
}

void Journal::cover_file(const std::string& full_name) {
  const std::string name = name_in_folder(full_name);
  if (name.empty() || std::find(files_.begin(), files_.end(), name) != files_.end()) return;
  std::string now;
  const int rc = read_whole(fs_, full_name, now);
  if (rc != 0 && rc != os::kFileNotFound) throw os::IoError(rc);
  JournalFile f{name, rc == 0 ? std::optional<std::string>(std::move(now)) : std::nullopt};
  write_segment({}, {std::move(f)}, {});
  files_.push_back(name);
}

void Journal::will_become(const std::string& full_name, std::string contents) {
  const std::string name = name_in_folder(full_name);
  if (name.empty() || std::find(files_.begin(), files_.end(), name) != files_.end()) return;
  write_segment({}, {}, {JournalFile{name, std::move(contents)}});
  files_.push_back(name);
}

void Journal::commit(DataFile& file) {
  if (touched_ && file.handle_open()) file.sync();
  if (handle_ < 0) return;
  // A lone write outside any edit (the grid's column widths, saved as the window closes)
  // changes no card: there is nothing a user would undo.
  if (hook_ && reason_ != "write" && (!kept_.records.empty() || !kept_.files.empty())) {
    // A backup that cannot be made is told by the hook; the change stands.
    (void)hook_->keep_before_images(data_path_, kept_, reason_, os::Keeping::Wanted);
    kept_ = {};
  }
  const int h = handle_;
  handle_ = -1;
  fs_.close(h);
  check(fs_.remove(path_));
  set_live(path_, false);
  check(fs_.sync_dir(folder_));
}

void Journal::roll_back(DataFile& file) {
  if (handle_ < 0) return;
  const int h = handle_;
  handle_ = -1;
  fs_.close(h);
  set_live(path_, false);
  // A file another program renamed over the name, or grew or cut meanwhile, is not this
  // change's to put back.
  const bool ours = !file.handle_open() || file.as_left();
  file.forget_view();
  play_back(fs_, path_, data_path_, touched_ && ours);
  file.forget_view();
}

Change::Change(DataFile& file, std::string_view reason) : file_(file) {
  if (file.journal()) return;
  const std::string data_path = file.data_path();
  folder_ = os::FolderHold(os::folder_of(data_path));
  recover(file.fs(), data_path);
  // What a killed rewrite left beside the files goes now, while nobody else writes here.
  os::remove_leftover_temporaries(file.fs(), os::folder_of(data_path));
  for (const auto& [folder, name_end] : file.leftover_places) os::remove_leftover_temporaries(file.fs(), folder, name_end);
  journal_ = std::make_unique<Journal>(file.fs(), data_path, file.keep_hook, std::string(reason));
  file.set_journal(journal_.get());
}

Change::~Change() {
  if (!journal_) return;
  try {
    journal_->roll_back(file_);
  } catch (...) {
    // The journal stays: the next program that opens the folder rolls it back.
  }
  file_.set_journal(nullptr);
}

void Change::commit() {
  if (!journal_) return;
  journal_->commit(file_);
  file_.set_journal(nullptr);
  journal_.reset();
}

}  // namespace store

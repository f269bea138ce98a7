#include "os/replacing_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>
#include <thread>

#include "os/io_result.h"
#include "os/link_rule.h"
#include "os/live_temporaries.h"
#include "os/path_rule.h"
#include "os/process.h"

namespace os {

TextFileIn::TextFileIn(FileLayer& fs, const std::string& path, text::LineEnds ends)
    : fs_(fs), reader_([this](char* buf, std::size_t cap) -> std::size_t {
        if (handle_ < 0) return 0;
        std::size_t got = 0;
        if (int rc = fs_.read_at(handle_, offset_, buf, cap, got)) throw IoError(rc);
        offset_ += static_cast<std::int64_t>(got);
        return got;
      }, ends) {
  if (int rc = fs_.open(path, OpenMode::ReadOnly, handle_)) {
    handle_ = -1;
    throw IoError(rc);
  }
}

TextFileIn::~TextFileIn() {
  if (handle_ >= 0) fs_.close(handle_);
}

void TextFileIn::close() {
  const int h = handle_;
  handle_ = -1;
  if (h >= 0) {
    if (int rc = fs_.close(h)) throw IoError(rc);
  }
}

namespace {

// Opens an existing `path` and takes its lock, refusing (with the code) a file that cannot
// be written or that another program holds. Answers the handle that holds the lock, or -1
// for a missing file and for one held by `own`, this program's open data file.
int hold_target(FileLayer& fs, const std::string& path, const std::optional<FileId>& own) {
  int h = -1;
  const int rc = fs.open(path, OpenMode::ReadWrite, h);
  if (rc == kFileNotFound) return -1;
  if (rc) throw IoError(rc);
  if (const int locked = fs.lock(h)) {
    FileId id;
    const bool ours = own && fs.identity(h, id) == 0 && id == *own;
    fs.close(h);
    if (!ours) throw IoError(locked);
    return -1;
  }
  return h;
}

}  // namespace

void check_writable_or_missing(FileLayer& fs, const std::string& path, std::optional<FileId> own) {
  const int h = hold_target(fs, path, own);
  if (h >= 0) fs.close(h);
}

ReplacingFile::ReplacingFile(FileLayer& fs, std::string target, std::optional<FileId> own)
    : fs_(fs), target_(written_path(target)), folder_(folder_of(target_)) {
  // The target stays locked until it has been replaced, so that no other program opens
  // the old file meanwhile and writes where nobody will look again.
  guard_ = hold_target(fs_, target_, own);
  try {
    make_temporary();
  } catch (...) {
    release_guard();
    throw;
  }
}

void ReplacingFile::make_temporary() {
  // target.XXXXXX.tmp beside the target: a name nobody else uses, so that two writers
  // never write one file, and made anew, so that a file or link planted under it is
  // never written through.
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand next(static_cast<unsigned>(std::random_device{}()) ^ static_cast<unsigned>(process_id()));
  for (int tries = 0;; ++tries) {
    std::string name = target_ + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[next() % (sizeof kLetters - 1)];
    name += ".tmp";
    // A signal that ends the program between the making of the file and its listing
    // would leave it behind: the ending signals wait until it is listed.
    int rc = 0;
    {
      const EndingSignalsHeld held;
      rc = fs_.open(name, OpenMode::CreateNew, handle_);
      if (rc == 0) slot_ = register_temporary(name);
    }
    if (rc == 0) {
      temp_ = std::move(name);
      fs_.take_mode(handle_, target_);
      // Locked while it lives, so that a program cleaning the folder after a kill
      // (leftovers.h) knows it is in use.
      fs_.lock(handle_);
      return;
    }
    handle_ = -1;
    if (rc != io_code_from_errno(EEXIST) || tries >= 100) throw IoError(rc);
  }
}

ReplacingFile::~ReplacingFile() {
  release_guard();
  if (!committed_ && handle_ >= 0) fs_.close(handle_);
  if (!committed_ && !temp_.empty()) fs_.remove(temp_);
  unregister_temporary(slot_);
}

void ReplacingFile::release_guard() {
  if (guard_ >= 0) fs_.close(guard_);
  guard_ = -1;
}

void ReplacingFile::flush() {
  if (pending_.empty()) return;
  write_piece(pending_);
  pending_.clear();
}

void ReplacingFile::write_piece(std::string_view bytes) {
  if (int rc = fs_.write_at(handle_, written_, bytes.data(), bytes.size())) throw IoError(rc);
  written_ += static_cast<std::int64_t>(bytes.size());
  // A large file goes to the disk while the rest is still being made, instead of all
  // at once in the sync of commit().
  constexpr std::int64_t kWritebackStep = std::int64_t{8} << 20;
  if (written_ - writeback_from_ >= kWritebackStep) {
    fs_.start_writeback(handle_, writeback_from_, written_ - writeback_from_);
    writeback_from_ = written_;
  }
}

void ReplacingFile::append(std::string_view bytes) {
  // The file is written in whole stretches (kHugeStretch), each where the last ended;
  // only the last may be shorter.
  while (!bytes.empty()) {
    if (pending_.empty() && bytes.size() >= kHugeStretch) {
      // Whole stretches go to the file as they are, without a copy.
      const std::size_t whole = bytes.size() / kHugeStretch * kHugeStretch;
      write_piece(bytes.substr(0, whole));
      bytes.remove_prefix(whole);
      continue;
    }
    const std::size_t take = std::min(bytes.size(), kHugeStretch - pending_.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (pending_.size() == kHugeStretch) flush();
  }
}

void ReplacingFile::write_at(std::int64_t offset, std::string_view bytes) {
  flush();
  if (int rc = fs_.write_at(handle_, offset, bytes.data(), bytes.size())) throw IoError(rc);
  if (offset + static_cast<std::int64_t>(bytes.size()) > written_)
    written_ = offset + static_cast<std::int64_t>(bytes.size());
}

void ReplacingFile::commit(OldPages old) {
  flush();
  {
    const auto let_go = [&fs = fs_](OldPages pages) {
      pages.mapping.reset();
      if (pages.handle >= 0) fs.forget_pages(pages.handle);
    };
    std::jthread side;  // joined before the sync's result is acted on
    if (old.mapping || old.handle >= 0) {
      try {
        side = std::jthread(let_go, std::move(old));
      } catch (const std::system_error&) {
        let_go(std::move(old));
      }
    }
    if (int rc = fs_.sync(handle_)) throw IoError(rc);
  }
  // Closed before the rename, so that a failure leaves the target as it was. Its lock
  // goes with the close; the folder's hold, kept to the end, still keeps any other
  // program from taking the temporary for a leftover.
  const int h = handle_;
  handle_ = -1;
  if (int rc = fs_.close(h)) throw IoError(rc);
  // The backup first: it may take a while (a copy to another disk), and a file another
  // program puts under the name meanwhile must still be found below.
  if (keep_ && !keep_->keep(keep_path_, keep_reason_, keeping_) &&
      keeping_ == Keeping::Required) {
    throw StateNotKept{};
  }
  if (expected_) {
    // Another program (a sync client, an editor, mv) may have put a new file under the
    // name meanwhile: that file is not ours to replace. Checked as late as can be, right
    // before the rename.
    FileId id;
    std::int64_t bytes = 0;
    if (fs_.identity(target_, id) != 0 || id != expected_->id ||
        (fs_.size_of(target_, bytes) == 0 && bytes != expected_->bytes)) {
      if (keep_) keep_->not_replaced();
      throw IoError(kFileReplaced);
    }
  }
  if (int rc = fs_.rename(temp_, target_)) {
    if (keep_) keep_->not_replaced();
    throw IoError(rc);
  }
  committed_ = true;
  release_guard();
  if (int rc = fs_.sync_dir(folder_of(target_))) throw IoError(rc);
}

bool replace_name(FileLayer& fs, const std::string& path, std::string_view contents,
                  const std::function<void(int)>& step) {
  static std::atomic<unsigned> made{0};
  const std::string temp = path + "." + std::to_string(process_id()) + "-" + std::to_string(made++) + ".tmp";
  int h = -1;
  if (fs.open(temp, OpenMode::CreateNew, h) != 0) return false;
  const int slot = register_temporary(temp);
  const std::size_t half = contents.size() / 2;
  int rc = fs.write_at(h, 0, contents.data(), half);
  if (rc == 0 && step) step(1);
  if (rc == 0) rc = fs.write_at(h, static_cast<std::int64_t>(half), contents.data() + half, contents.size() - half);
  if (rc == 0) rc = fs.sync(h);
  const int closed = fs.close(h);
  if (rc == 0 && closed == 0) {
    if (step) step(2);
    rc = fs.rename(temp, path);
  }
  if (rc != 0 || closed != 0) fs.remove(temp);
  unregister_temporary(slot);
  return rc == 0 && closed == 0;
}

std::string read_whole_file(FileLayer& fs, const std::string& path) {
  int h = -1;
  if (int rc = fs.open(path, OpenMode::ReadOnly, h)) throw IoError(rc);
  std::string contents;
  int rc = 0;
  char buf[64 * 1024];
  for (std::int64_t at = 0;;) {
    std::size_t got = 0;
    if ((rc = fs.read_at(h, at, buf, sizeof buf, got)) || got == 0) break;
    contents.append(buf, got);
    at += static_cast<std::int64_t>(got);
  }
  if (const int closed = fs.close(h); !rc) rc = closed;
  if (rc) throw IoError(rc);
  return contents;
}

void write_whole_file(FileLayer& fs, const std::string& path, std::string_view contents) {
  ReplacingFile out(fs, path);
  out.append(contents);
  out.commit();
}

}  // namespace os

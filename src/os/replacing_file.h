// Text files and whole-file rewrites through the file layer (checked I/O: failures
// throw IoError).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_layer.h"
#include "os/folder_lock.h"
#include "os/keep_hook.h"
#include "text/text_file.h"

namespace os {

// What commit()'s side thread is given while the sync waits on the disk, and all it is
// given: the mapping of the file about to be replaced, which it lets go (the last holder
// unmaps it), and that file's handle, whose cached pages it tells the system it may drop
// (FileLayer::forget_pages, a hint that keeps no state). So it can touch nothing else of
// the caller's.
struct OldPages {
  std::shared_ptr<const Mapping> mapping;
  int handle = -1;
};

// A text file open for reading line by line.
class TextFileIn {
 public:
  TextFileIn(FileLayer& fs, const std::string& path, text::LineEnds ends = text::LineEnds::Cr);
  ~TextFileIn();
  TextFileIn(const TextFileIn&) = delete;
  TextFileIn& operator=(const TextFileIn&) = delete;

  text::TextReader& reader() { return reader_; }
  void close();  // checked

 private:
  FileLayer& fs_;
  int handle_ = -1;
  std::int64_t offset_ = 0;
  text::TextReader reader_;
};

// A file written under a temporary name in the same folder and renamed over the target
// only by commit(), so that the target is always either the old file or the new one.
// The temporary name is new (made with O_EXCL, no link followed) and the file goes on
// every road but commit(): a failure, a give-up, a lack of memory, or a signal that
// ends the program. A target that is a link is written through (see link_rule.h).
// The target's folder is held (folder_lock.h) and the target itself locked from the
// start until it has been replaced. A target that exists but cannot be written is
// refused with its code, as before, and so is one locked by another program (a data
// file open there); `own` names the file this program itself holds open, which is no
// obstacle. The new file has the mode of the file it replaces, and its owner and group
// where the program may give them; where no file was, the default of the umask.
class ReplacingFile {
 public:
  ReplacingFile(FileLayer& fs, std::string target, std::optional<FileId> own = std::nullopt);
  ~ReplacingFile();  // without commit: the temporary file is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The target must still be the file `id` of `bytes` bytes when commit() renames the
  // new file over it; when another program has put another file under its name,
  // commit() throws kFileReplaced and the newcomer stays.
  void expect_target(FileId id, std::int64_t bytes) { expected_ = Expected{id, bytes}; }

  void append(std::string_view bytes);  // buffered
  void write_at(std::int64_t offset, std::string_view bytes);
  // Syncs the new file, renames it over the target and syncs the folder. While the sync
  // waits on the disk, a side thread lets `old` go (see OldPages), when given.
  void commit(OldPages old = {});

  const std::string& temp_name() const { return temp_; }
  // commit() tells `hook` (when not null) just before the rename, so that the state the
  // new file replaces is kept; `data_path` is the data file's name in its working folder
  // (the target as given, which may be a link). Where the state is Required and cannot be
  // kept, commit() throws StateNotKept and the target stays as it was.
  void keep_before_rename(KeepHook* hook, std::string data_path, std::string_view reason,
                          Keeping keeping = Keeping::Wanted) {
    keep_ = hook;
    keep_path_ = std::move(data_path);
    keep_reason_ = reason;
    keeping_ = keeping;
  }

 private:
  struct Expected {
    FileId id;
    std::int64_t bytes;
  };
  void flush();
  void write_piece(std::string_view bytes);
  void release_guard();
  void make_temporary();

  FileLayer& fs_;
  std::string target_;
  std::string temp_;
  FolderHold folder_;
  int guard_ = -1;  // the old target, open and locked
  int handle_ = -1;
  int slot_ = -1;   // of the temporary among the live ones
  std::int64_t written_ = 0;  // bytes handed to the file layer
  std::int64_t writeback_from_ = 0;  // the bytes before it are on their way to the disk
  std::string pending_;
  std::optional<Expected> expected_;
  bool committed_ = false;
  KeepHook* keep_ = nullptr;
  std::string keep_path_;
  std::string keep_reason_;
  Keeping keeping_ = Keeping::Wanted;
};

// Writes `contents` as a new file (O_EXCL, no link followed) beside `path`, synced and
// renamed over the name itself: a link or file planted under it is replaced, never
// written through. For the program's own files, where no link is the user's (the search
// index). `step` runs after half the file and after all of it is written, before the
// rename (1, then 2), so that a test can end the writer there. False on a failure, with
// nothing left behind.
bool replace_name(FileLayer& fs, const std::string& path, std::string_view contents,
                  const std::function<void(int)>& step = {});

// The whole contents of the file at `path` (checked I/O: failures throw IoError).
std::string read_whole_file(FileLayer& fs, const std::string& path);

// Writes `contents` as the whole new file at `path`, through a ReplacingFile.
void write_whole_file(FileLayer& fs, const std::string& path, std::string_view contents);

// Refuses a target that exists but cannot be opened for writing, or that another
// program holds locked (throws its code). A lock on `own` is this program's own.
void check_writable_or_missing(FileLayer& fs, const std::string& path, std::optional<FileId> own = std::nullopt);

}  // namespace os

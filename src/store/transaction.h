// Every change to a working folder is a transaction: after a kill or a power cut the
// folder holds the state before the change or the state after it, never a mix, and a
// change reports success only once it is on the disk.
//
// The files keep their layouts (other programs read them); the change's journal lies
// beside the data file, QA.QAF.journal. It holds what the change is about to overwrite:
// the data file's identity and size, the bytes of every record before its first write,
// and each definition file before it is replaced (or that it was not there). A segment
// of it is on the disk, and the folder entry with it, before the data file is touched.
// A whole-file replacement of the data file (new, compaction, class deletion, import,
// restore) is a rename, which is atomic; the definition files it goes with are written in
// the journal as they are to become, before the rename.
//
// The commit point: for a change written in place, the removal of the journal (synced in
// the folder), after the data file and the definition files were synced; for a change
// that replaces the data file, the rename of the new data file over the old one.
//
// Recovery, by the first program that opens the folder after a kill or a power cut,
// under the folder's exclusive hold: a journal that does not begin with one whole
// segment is removed (nothing was touched). Where the data file is still the file the
// journal was made for, the records and the size are put back and so are the definition
// files: rolled back. Where it is another file (the replacement was renamed in: past the
// commit point) the definition files are written as they were to become: rolled
// forward. Then the journal goes. A journal found in a copy of its folder (whose files
// all have other numbers) is judged by what the change was and by the data file's size
// and time, which a copy keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/file_layer.h"
#include "os/folder_lock.h"
#include "os/keep_hook.h"
#include "store/journal_format.h"

namespace store {

class DataFile;

enum class Recovered {
  Nothing,        // no journal, or one a running change of this program writes
  Ignored,        // a journal cut short before its first segment was whole: removed
  RolledBack,     // the state before the change is back
  RolledForward,  // the change had passed its commit point: its definition files are written
};

// The journal of the data file `data_path` (full name).
std::string journal_path(const std::string& data_path);

// Finds what a change that did not end left in the folder of `data_path` and puts the
// folder back to a whole state, under the folder's exclusive hold (taken here, counted
// with this program's own). Checked I/O.
Recovered recover(os::FileLayer& fs, const std::string& data_path);

// The journal of a running change: what the data file and the folder's definition files
// were before it. Told by the data file before each write (DataFile::f_write, protect,
// cut_back) and by the definition-file writer before each replacement.
class Journal {
 public:
  Journal(os::FileLayer& fs, std::string data_path, os::KeepHook* hook, std::string reason);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  const std::string& data_path() const { return data_path_; }
  // Records of the data file as the change found it.
  std::int32_t old_records() const;
  bool covers(std::int32_t record) const {
    return record >= old_records() || (record >= 0 && static_cast<std::size_t>(record) < covered_.size() && covered_[static_cast<std::size_t>(record)]);
  }
  // Before the first record is covered: a data file that has another name besides its own
  // (a backup linked to it, and the rename that was to follow it killed) would carry the
  // change's writes into the other name too; a copy of it is renamed over its name first.
  void before_first_write(DataFile& file);
  // The records' bytes as they stand, to be on the disk before any of them is written;
  // each record is then covered. An empty list still puts the journal's head on the disk.
  void cover_records(std::vector<std::pair<std::int32_t, std::string>> images);
  // The definition file `full_name` as it stands, before it is replaced in place of the
  // change (nothing when it is covered already or was announced by will_become).
  void cover_file(const std::string& full_name);
  // The definition file `full_name` as it is to be once the data file has been replaced:
  // written by the recovery when the replacement was renamed in and the file was not.
  void will_become(const std::string& full_name, std::string contents);
  // A write to the data file is about to be made: a roll back puts its records back.
  void touched() { touched_ = true; }
  bool started() const { return handle_ >= 0; }

  // The data file synced (where `file` holds it open), then the journal removed and the
  // folder synced. Checked I/O.
  void commit(DataFile& file);
  // Puts back what the journal holds, as recovery does. Checked I/O.
  void roll_back(DataFile& file);

 private:
  void write_segment(const std::vector<std::pair<std::int64_t, std::string>>& records, std::vector<JournalFile> undo,
                     std::vector<JournalFile> redo);
  std::string name_in_folder(const std::string& full_name) const;
  // The folder's numbers and the data file's time into the head.
  void note_times();

  os::FileLayer& fs_;
  std::string data_path_;
  std::string path_;    // of the journal
  std::string folder_;
  os::KeepHook* hook_;
  std::string reason_;
  JournalHead head_;
  std::vector<std::uint8_t> covered_;  // by record, of those there before
  std::vector<std::string> files_;     // definition files covered or announced
  int handle_ = -1;                    // the journal, once made
  std::int64_t written_ = 0;
  bool touched_ = false;
  // What the change overwrites, for the keep hook: told once, as the change commits, so
  // that one change is one backup.
  os::BeforeImages kept_;
};

// One change: from here to commit() the folder is held exclusively and every write to
// the data file and the definition files goes into the journal first. A change left
// without commit() (a failure, a give-up) is rolled back at once; where that fails too,
// the next opener does it. Inside another change of the same data file, a Change is a
// part of that one and does nothing of its own.
class Change {
 public:
  Change(DataFile& file, std::string_view reason);
  ~Change();
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

  void commit();

 private:
  DataFile& file_;
  os::FolderHold folder_;
  std::unique_ptr<Journal> journal_;  // null inside another change
};

}  // namespace store

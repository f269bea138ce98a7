// The program-wide state: the open data file with its record buffer, the chain index,
// the definition lists and the search state. One object, owned by whoever runs the
// program (the desktop program's main window or the command-line tool).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/folder_watch.h"
#include "app/watched_host.h"
#include "backup/keeper.h"
#include "defs/definitions.h"
#include "cardindex/search_index.h"
#include "host/host.h"
#include "search/search_state.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "os/file_layer.h"

namespace app {

inline constexpr const char* kDataFileName = "QA.QAF";

class Program {
 public:
  Program(os::FileLayer& fs, host::Host& screen);

  os::FileLayer& fs;
  // What the program has seen of its folder's files, once a front end follows the folder.
  FolderWatch folder;
  // The person at the screen, through whom every box goes; the watch learns from it.
  WatchedHost screen;
  host::Host& host;
  store::DataFile file;
  store::ChainIndex index;
  defs::Definitions defs;
  search::SearchState search;
  // Backups of the working folder, once a front end has asked for them.
  std::unique_ptr<backup::Keeper> keeper;

  // Keeps a backup before every whole-file replacement of the data file, under the
  // user's data folder, on the system clock; `warn` tells once that one could not be made.
  void keep_backups(backup::Keeper::Warn warn);
  // Follows the folder from now on: the data file and the definition files as they stand
  // are the ones seen.
  void follow_folder();
  // Whether the data file is there but its lock is held by another program (a second
  // window, or a command while it writes).
  bool data_file_held_elsewhere();
  // The full name of QA.QAF in the working directory.
  std::string data_path() const;
  // The desktop session's backups: the state at start-up is the one seen; on the editing
  // timer and at shutdown a changed state is kept (at most every 30 minutes on the timer).
  void backup_session_started();
  void backup_editing_tick();
  void backup_session_ended();
  // The backups of the working folder, or of the folder `from` names (one that may have
  // been moved or removed), newest first; none where there is no place for backups.
  std::vector<backup::Backup> backups(const std::optional<std::string>& from = std::nullopt);
  // What a restore came to. Nothing was restored unless `done`: the backup was refused,
  // with `refusal` the reason the front end shows (Shift-JIS, with restore_caption()),
  // or the state could not be kept (told by the keeper).
  struct Restored {
    bool done = false;
    std::string refusal;
  };
  static std::string restore_caption();
  // Puts backup `index` of backups(from) back as the working folder's files, the data
  // file closed first (the caller opens it again); the state it replaces is kept as a
  // backup first.
  Restored restore_backup(std::size_t index, const std::optional<std::string>& from = std::nullopt);

  // The definition files in start-up order: the class list (load only; the caller
  // relists), field labels, titles, attribute names, presets and their titles.
  void load_class_list();
  // Puts right what a change of another program (or of this one, killed) left unfinished
  // in the data file's folder (store/transaction.h), before anything there is read.
  void recover_folder();
  void load_field_lists();
  void load_presets();

  // Start-up's data file step: QA.QAF of the working directory, opened and walked when
  // it exists. Nothing is created here. One that is there but cannot be used (held by
  // another program, read-only, a folder) throws its code; a walk that stops throws its
  // store::ChainStop.
  store::WalkResult open_data_file_at_start();

  // The search index beside the chain, while the front end keeps it turned on.
  std::unique_ptr<cardindex::SearchIndex> search_index;
  search::CandidateSource* candidates() { return search_index.get(); }
  // Turns the index on, kept in the user's cache folder (where there is one).
  void use_search_index();
  // Makes the index a walk found due, behind the work (output flushed before).
  void index_behind();

  // file_read_all on the open data file; from the index where one holds for the file.
  // A walk that stops throws its store::ChainStop, as file_read_all does.
  store::WalkResult walk();

  // Filenew's question, which the front end asks before Filenew where QA.QAF is there
  // (Shift-JIS, with new_file_caption()); nothing where it is not. The data file is closed
  // first; a QA.QAF that is there but held or shut throws its IoError.
  std::optional<std::string> new_file_question();
  static std::string new_file_caption();
  // Filenew's file work after its question: writes the new data file and the ten-line
  // QA.CTL and loads the class list. False when the question was answered Cancel (`go_on`
  // false): the old file is then opened and walked again (a walk that stops throws its
  // store::ChainStop).
  bool Filenew(bool go_on = true);
  // Fileopn's file work: the open dialog; true when a file was confirmed (it is then the
  // data file, opened when it exists).
  bool Fileopn();

  // The column widths saved in the header, read at start-up (step 13/14): nothing for a
  // closed data file.
  std::array<std::optional<int>, 6> saved_column_widths();
  // FormClose: the six widths into the header's subject, everything else as read; not
  // written when the next start-up would take the same widths from the header as it is.
  void save_column_widths(const std::array<int, 6>& widths);
};

}  // namespace app

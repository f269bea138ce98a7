// The folder's hold: a lock on the working folder itself (open for reading as a
// directory), so that it guards the folder's files also before QA.QAF exists, and needs
// no file of its own there. Holds within one program are counted, so that a command, its
// change and the rewrites inside it share one lock.
//
// Who holds which lock when:
// - A reading mogura command (check, count, classes, list, show, preset, backups) holds
//   the folder shared from before it reads the first definition file to its end: any
//   number of readers at once, never beside a writer.
// - A writing mogura command holds the folder exclusively for the whole command, from
//   before its first read, so that what it plans from is what it changes.
// - Every change (store/transaction.h) holds the folder exclusively from before its
//   journal's first byte to after the journal's removal, so a journal found by a program
//   that has the exclusive hold is one whose writer is gone: it is played back then.
//   A reader that finds a journal takes the exclusive hold for the playback (before its
//   shared one), waiting for a writer still at work. One that meets a dead writer's
//   journal only once it holds the folder shared cannot have it alone beside another
//   reader that met it too: the system's change from shared to exclusive lets go of the
//   shared lock first, so one of them gets the folder, plays the journal back and reads
//   on; the other, refused, finds the journal gone and reads on as well.
// - The desktop program holds nothing between its changes: it keeps the data file open
//   and takes the exclusive hold for each edit only (one change each). Before each event
//   it looks for a journal, and where there is one waits for its writer's end (or rolls a
//   dead writer's change back), so that an event never starts from a half state.
// - A ReplacingFile holds the folder exclusively from its temporary's making to its rename;
//   the temporary itself is locked by its maker meanwhile (leftovers.h).
// A hold that cannot be had is waited for a bounded while (a killed holder's lock is gone
// by then), then refused with kAccessDenied (IoError). The front end chooses the bound:
// the desktop program keeps the short default, so that its window never stands still
// long; the command-line tool waits out a writer at work, as long as a large change takes.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace os {

enum class Hold { Shared, Exclusive };

// How long a hold waits for a folder held the other way (a second unless set), and what
// is called, with the hold that waits, each time a wait passes its first second, so that
// a front end that waits long can say why it stands still. Set before the first hold.
void set_hold_wait(std::chrono::milliseconds bound, std::function<void(Hold)> waiting_long = {});

class FolderHold {
 public:
  FolderHold() = default;
  explicit FolderHold(const std::string& folder, Hold how = Hold::Exclusive);
  ~FolderHold() { release(); }
  FolderHold(FolderHold&& other) noexcept : slot_(other.slot_), how_(other.how_) { other.slot_ = -1; }
  FolderHold& operator=(FolderHold&& other) noexcept;
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  void release();
  bool held() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
  Hold how_ = Hold::Exclusive;
};

}  // namespace os

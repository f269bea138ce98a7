// The program's own process: what each program sets up at its start, the signals that
// end it, its working folder and its processors. Each program's main calls
// start_program() before it opens anything; the rest is asked for where it is needed.
#pragma once

#include <cstddef>
#include <string>

namespace os {

// Descriptors 0, 1 and 2 open (open_standard_descriptors), and faults on the pages of
// mapped files caught (catch_page_faults, caught_pages.h). First thing in main.
void start_program();

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: a program started
// with one of them closed would otherwise get its data file under that number, and what
// it prints would go into the file.
void open_standard_descriptors();

// For a program without an event loop: SIGTERM, SIGINT and SIGHUP remove the temporary
// files being written (live_temporaries.h), then end the program as they would have.
// A signal ignored by whoever started the program (nohup) stays ignored.
void remove_temporaries_on_ending_signals();

// For a program with an event loop: from now on SIGTERM, SIGINT and SIGHUP each put a
// byte into a pipe, whose reading end is the answer (-1 where none could be made), for
// the loop to watch; drain_ending_signals empties it once the loop has woken.
int ending_signals_descriptor();
void drain_ending_signals(int descriptor);

// Holds SIGTERM, SIGINT and SIGHUP back while it lives, so that a file made in its time
// is listed among the live temporaries before an ending signal can look for it.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  unsigned char before_[128];  // the signal mask before, as the system keeps it
};

// This process's number.
long process_id();

// Makes `folder` the working folder: 0 or the errno of the failure.
int change_dir(const std::string& folder);

// The processors this program may run on, which a container or `taskset` may have made
// fewer than the machine has; at least 1.
std::size_t usable_processors();

}  // namespace os

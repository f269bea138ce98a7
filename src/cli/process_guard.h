// What the tool does around a command so that nothing is lost to the world it runs in:
// descriptors 0 to 2 made open before anything else, temporary files removed when a
// signal ends the run, and a standard output that could not be written reported.
#pragma once

#include "os/io_result.h"

namespace cli {

// Before any file is opened: the program's start (os/process.h: descriptors 0, 1 and 2
// open, faults of mapped pages caught); SIGTERM, SIGINT and SIGHUP remove the temporary
// files being written, then end the program as they would have.
void guard_process();

// Flushes standard output. When it could not be written (a full disk, /dev/full), the
// I/O error's text goes to standard error and the answer is kIoFailure; else `code`.
int finish_output(int code);

// The text of the failure (os::error_text) on standard error; answers kIoFailure.
int report_io_failure(const os::IoError& failure);

}  // namespace cli

// The one way the program fails: an IoError with its result code and, where the code
// alone does not say it, a reason. Operations return the code or throw the IoError; the
// front ends decide how to show it (the forms through the Host port's error box, mogura
// on standard error with exit code 2), each with the text of error_text(), made here
// from the one table of the codes' texts. The one failure that is not the machine's, a
// walk of the chain that stops on damage, goes up the same way as store::ChainStop.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace os {

constexpr int kFileNotFound = 2;
constexpr int kBadFileName = 3;
constexpr int kTooManyFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kOutOfMemory = 8;  // the memory a command needs could not be had
constexpr int kReadPastEnd = 100;
constexpr int kDiskFull = 101;
constexpr int kFileNotOpen = 103;
constexpr int kNotNumeric = 106;
constexpr int kWriteProtected = 150;
constexpr int kDriveNotReady = 152;
// The name of the data file names another file than the one open: another program
// renamed a new file over it. Nothing is written.
constexpr int kFileReplaced = 160;
// A name that is already taken (a file or a folder made anew where one is).
constexpr int kNameTaken = 161;
// Two names cannot share one file here (another file system, or one without links or
// clones): the bytes are copied instead.
constexpr int kCannotShare = 162;

// A checked I/O operation failed (or a retry was given up): the running command ends,
// and the front end shows error_text() of it.
class IoError : public std::runtime_error {
 public:
  // `reason`: what the failure happened to, in Shift-JIS (a file's name, say), where the
  // code alone does not tell the user enough; empty otherwise.
  explicit IoError(int code, std::string reason = {})
      : std::runtime_error("I/O error " + std::to_string(code)), code_(code), reason_(std::move(reason)) {}
  int code() const { return code_; }
  const std::string& reason() const { return reason_; }

 private:
  int code_;
  std::string reason_;
};

// The result code for an errno value; the one table of this mapping.
int io_code_from_errno(int err);

// The IoError of a failed system call with `err` (errno): the adapter for code that
// meets errno itself (the system's own files in os/, backups, the index).
IoError io_error_from_errno(int err, std::string reason = {});

// What the user is shown of a failure: the standard error text of its code, then its
// reason, where it has one, on a line of its own (Shift-JIS).
std::string error_text(const IoError& e);

// The retry message of a failed record read, write or close (Shift-JIS).
std::string err_msg_text(int code);

// The text of the standard error box for a checked I/O failure (Shift-JIS).
std::string standard_error_text(int code);
// The same text in UTF-8, as written in the source: it needs no converter, so that it can
// still be told when the converter is what failed (too few descriptors to load it).
std::string standard_error_words(int code);

}  // namespace os

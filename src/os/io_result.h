// I/O result codes, and the two ways the program words them.
#pragma once

#include <stdexcept>
#include <string>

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
// and the form layer shows the standard error box for the code.
class IoError : public std::runtime_error {
 public:
  explicit IoError(int code) : std::runtime_error("I/O error " + std::to_string(code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The result code for an errno value; the one table of this mapping.
int io_code_from_errno(int err);

// The retry message of a failed record read, write or close (Shift-JIS).
std::string err_msg_text(int code);

// The text of the standard error box for a checked I/O failure (Shift-JIS).
std::string standard_error_text(int code);
// The same text in UTF-8, as written in the source: it needs no converter, so that it can
// still be told when the converter is what failed (too few descriptors to load it).
std::string standard_error_words(int code);

}  // namespace os

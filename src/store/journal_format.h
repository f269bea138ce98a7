// The bytes of a change's journal (QA.QAF.journal beside the data file): a row of
// segments, each whole and checked on its own, so that a journal cut short by a kill or
// a power cut is read as far as its last whole segment. The data file is touched only
// after the segment that covers the touch is on the disk: a segment that is not whole
// covered nothing that was written.
//
// A segment: the 8 bytes "QAJRNL01", the payload's length (8 bytes) and CRC-32 (4
// bytes), then the payload, a row of entries:
//   'H' the data file as the change found it: present (1 byte), device and inode (8 each),
//       size (8); the first entry of the first segment, and only there;
//   'F' the folder the journal was made in: device and inode (8 each), and the data
//       file's modification time then (8, nanoseconds); in the first segment only, after
//       'H' (a journal without it is taken as made in the folder it is found in);
//   'R' a record's bytes before the change: offset (8), length (4), the bytes;
//   'U' a definition file before the change: its name in the folder (2 + bytes), there or
//       not (1), length (4), contents;
//   'D' a definition file as it is to be once the data file has been replaced: the same
//       shape as 'U'.
// Numbers are little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_layer.h"

namespace store {

struct JournalHead {
  bool present = false;  // the data file was there
  os::FileId id;
  std::int64_t size = 0;
  // Where the journal was made, and the data file's time then: a copy of the folder (cp -a,
  // rsync) has other numbers for every file, and keeps the times.
  std::optional<os::FileId> folder;
  std::int64_t mtime_ns = 0;
};

struct JournalFile {
  std::string name;                     // in the journal's folder
  std::optional<std::string> contents;  // none: the file was not there
};

struct JournalContents {
  JournalHead head;
  std::vector<std::pair<std::int64_t, std::string>> records;  // before the change
  std::vector<JournalFile> undo;  // definition files before the change
  std::vector<JournalFile> redo;  // definition files after a replacement of the data file
};

// One segment's bytes; `head` only in the first.
std::string journal_segment(const JournalHead* head, const std::vector<std::pair<std::int64_t, std::string>>& records,
                            const std::vector<JournalFile>& undo, const std::vector<JournalFile>& redo);

// The whole segments of `bytes`, from the first on, as far as they are whole and
// checked; none when the first is not (nothing was touched then).
std::optional<JournalContents> read_journal(std::string_view bytes);

std::uint32_t crc32(std::string_view bytes);

}  // namespace store

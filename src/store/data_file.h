// The one open data file QA.QAF and the one record buffer through which every record
// read and write goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host.h"
#include "os/file_layer.h"
#include "os/folder_lock.h"
#include "os/keep_hook.h"
#include "os/mapping.h"
#include "os/replacing_file.h"
#include "store/quiz_record.h"
#include "store/record_links.h"

namespace store {

class Journal;

class DataFile {
 public:
  DataFile(os::FileLayer& fs, host::Host& host) : fs_(fs), host_(host) {}
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  QuizRecord record_buffer;
  bool data_file_open = false;           // set while the file is open as the program's data file
  std::string data_file_name = "QA.QAF";  // what quiz_open opens
  int io_result = 0;                      // the last code err_msg took
  os::KeepHook* keep_hook = nullptr;          // told before whole-file replacements, if set
  // Folders besides the data file's whose temporaries ending in the given name each change
  // clears as it starts (the search index's cache), as the folder's own are.
  std::vector<std::pair<std::string, std::string>> leftover_places;
  // How this program uses the data file it opens. Write: for reading and writing. Read:
  // for reading alone, so that a command that only reads works on a read-only folder
  // (probe then asks only that the file can be read). Beside: Read without taking the
  // file's or the folder's lock, for the index maker, which reads beside whoever holds
  // the file and believes what it read only while the file's stamp stays as it was.
  enum class Use { Write, Read, Beside };
  Use use = Use::Write;

  // 0 when `name` can be opened for reading and writing and no other program holds it
  // (the very file open here is no obstacle); kFileNotFound when there is no such file
  // (or `name` is empty); else the code that keeps it from use: kAccessDenied for a
  // file another program holds, a read-only one or one of another owner, kBadFileName
  // for a folder or a device under the name.
  int probe(std::string_view name);
  // probe(name) == 0.
  bool exist(std::string_view name) { return probe(name) == 0; }
  // Opens data_file_name when it exists; nothing happens otherwise.
  void quiz_open();

  // Record read and write at the current position, and close: failures are reported
  // with err_msg's text and retried until they succeed or the user gives up (IoError).
  // Before a write, the name the file was opened by must still name it, at the size
  // this program left it: a file another program renamed over that name, or grew or
  // cut meanwhile, is not written (kFileReplaced, without the retry).
  // A read fails with kReadPastEnd where the file no longer holds the record (a retry
  // maps it anew); a write, where the file's size is not the one this program gave it.
  void f_read();
  void f_write();
  void f_close();
  // Sets aside the space for the file to grow to `records` records before a command
  // overwrites any record, so that a full disk stops it before it has changed anything.
  // A failure is reported and retried as f_write's are; giving up throws IoError. False
  // where the file system sets no space aside: then the writes find a full disk, part way.
  bool reserve(std::int32_t records);
  // Cuts the file back to `records` records (checked I/O).
  void cut_back(std::int32_t records);
  // Takes the pending I/O result into io_result and returns it.
  int err_msg();

  // Checked I/O: failures throw IoError.
  // Opens `path` as data_file (data_file_open unchanged) and holds its lock, and that of
  // its folder, until it is closed, so that a second program cannot write it meanwhile;
  // a file another program holds is refused with kAccessDenied, before anything is
  // truncated.
  void open_file(const std::string& path, os::OpenMode mode);
  void seek(std::int32_t record);
  bool eof();                   // the position is at or past the last record
  std::int32_t file_records();  // records in the file
  std::int64_t file_bytes() const { return size_bytes_; }  // its size as this program knows it
  void close_checked();         // closes data_file without the retry

  // Seek and f_read / f_write.
  void read_record(std::int32_t n) {
    seek(n);
    f_read();
  }
  void write_record(std::int32_t n) {
    seek(n);
    f_write();
  }
  // Record n where it lies, for walks that test a few fields of most records: in the
  // mapping of the file, without a copy; record_buffer and the position stay as they
  // were until settle(). Good until the next look, read, write, open or close. A record
  // past the end of the file is read as read_record reads it (and fails alike). What a
  // walk looks at is confirmed at its end (confirm_reads).
  RecordView look(std::int32_t n) {
    if (n >= 0 && n < mapped_records_) {
      looked_ = n;
      return RecordView(base_ + static_cast<std::size_t>(n) * kRecordSize);
    }
    return look_far(n);
  }
  // Leaves record_buffer and the position as reading each record looked at would have:
  // the last one looked at in place is copied into record_buffer.
  void settle();
  // True while the file's mapping is at hand: from the open to the close, but for after
  // give_up_pages or a mapping that failed (the next read then tries again).
  bool mapped() const { return map_ != nullptr; }
  // The mapping with every record of the file (made anew when the file has grown past
  // it), record n at n * kRecordSize. For walks that hand records to several threads:
  // the mapping stays while the pointer is held, whatever the data file does meanwhile.
  // Throws IoError where the file cannot be mapped.
  std::shared_ptr<const os::Mapping> mapped_file();
  // After a walk or a batch read in place (look, mapped_file, links): throws
  // IoError(kReadPastEnd) when something read was not the file's bytes, because the
  // file shrank under the program or a page of it could not be read. The next read
  // then maps the file anew. One size call: once a walk or a batch, not a record.
  void confirm_reads();
  // The links of record n, 0 <= n < file_records(), from the link table: gathered from
  // the mapping for the stretch around n when a walk first asks, kept right by every
  // write, gathered anew when the file is mapped anew or closed. Throws IoError where the
  // file cannot be mapped; what was gathered is confirmed with the walk (confirm_reads).
  RecordLink link(std::int32_t n) {
    if (links_.has(n)) return links_.at(n);
    return gather_link(n);
  }
  // The chain order a sound walk of the whole chain found, kept with the links (see
  // LinkTable::chain_order); null where none is kept.
  ChainOrder chain_order() const { return links_.chain_order(); }
  void keep_chain_order(std::vector<std::int32_t> order) { links_.keep_chain_order(std::move(order)); }

  // No record is read again before the file is closed (it is about to be replaced): the
  // mapping and the handle, for ReplacingFile::commit's side thread to let go of while
  // the copy goes to the disk. Nothing while a record looked at in place waits to be
  // settled.
  os::OldPages give_up_pages();

  std::int32_t position() const { return pos_; }
  bool handle_open() const { return handle_ >= 0; }
  // The file open as data_file, if any.
  std::optional<os::FileId> open_identity();

  os::FileLayer& fs() { return fs_; }
  host::Host& host() { return host_; }

  // The full name of data_file_name.
  std::string data_path();
  // The journal of the change running on this file (transaction.h), if any: every write
  // is covered by it before it is made. A write outside a change is a change of its own.
  Journal* journal() const { return journal_; }
  void set_journal(Journal* j) { journal_ = j; }
  // Puts the bytes of `records` into the running change's journal before they are
  // overwritten, in one piece (one sync) instead of one at each write. Nothing outside a
  // change.
  void protect(const std::vector<std::int32_t>& records);
  // Syncs the open file (checked I/O).
  void sync();
  // The file was changed behind this program's back (a change rolled back): nothing read
  // before is trusted, and its size is read anew.
  void forget_view();
  // The name the file was opened by still names it, at the size this program left it.
  bool as_left();

 private:
  int try_read();
  int try_write();
  int try_close();
  template <typename Op>
  void retry(Op op);
  RecordView look_far(std::int32_t n);
  RecordLink gather_link(std::int32_t n);
  // Maps the file with room to grow: 0 or the code of the failure.
  int map_file();
  void unmap_file();
  // What was read from the mapping cannot be trusted: nothing is looked at in it, and
  // the next read maps the file anew.
  void mark_stale();
  // The mapping to read record `pos` from: made anew where it is stale or the file has
  // grown past it. 0 or the code of the failure.
  int mapping_for(std::int32_t pos);

  // Throws kFileReplaced when the name the file was opened by names another file now,
  // or the file there has another size than this one expects.
  void check_still_named();

  // Before a write of record `r`: the journal covers it.
  void guard_write(std::int32_t r);

  os::FileLayer& fs_;
  host::Host& host_;
  Journal* journal_ = nullptr;
  int handle_ = -1;
  std::string open_name_;  // the full name the file was opened by
  std::int32_t pos_ = 0;
  // The file's size as this program knows it: as it was opened, grown by its writes. A
  // file that is found at another size was changed by someone else.
  std::int64_t size_bytes_ = 0;
  int pending_ = 0;

  // Records are read from the mapping: it shares the file's pages, so it always shows
  // what was written, and takes no memory of its own. It reaches past the end of the
  // file, so that the file can grow into it; it is made anew only when the file has
  // grown past it, or when a read from it was found untrue.
  std::shared_ptr<const os::Mapping> map_;
  const std::uint8_t* base_ = nullptr;  // map_'s bytes
  std::int32_t mapped_records_ = 0;     // records of the file inside the mapping, 0 while stale
  bool stale_ = false;
  std::int32_t looked_ = -1;  // looked at in place and not yet in record_buffer
  LinkTable links_;
  QuizRecord::Bytes look_copy_{};  // a record past the mapping, read as look gave it
};

}  // namespace store

// The one open data file QA.QAF and the one record buffer through which every record
// read and write goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "store/file_layer.h"
#include "store/quiz_record.h"
#include "store/record_links.h"

namespace store {

class DataFile {
 public:
  DataFile(FileLayer& fs, host::Host& host) : fs_(fs), host_(host) {}
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  QuizRecord record_buffer;
  bool data_file_open = false;           // set while the file is open as the program's data file
  std::string data_file_name = "QA.QAF";  // what quiz_open opens
  int io_result = 0;                      // the last code err_msg took
  std::string path_buf;                   // scratch copy of the last full path built

  // True when `name` can be opened for reading and writing (and is not empty) and no
  // other program holds it: a data file locked by another open counts as missing,
  // unless it is the very file open here.
  bool exist(std::string_view name);
  // Opens data_file_name when it exists; nothing happens otherwise.
  void quiz_open();

  // Record read and write at the current position, and close: failures are reported
  // with err_msg's text and retried until they succeed or the user gives up (IoError).
  void f_read();
  void f_write();
  void f_close();
  // Sets aside the space for the file to grow to `records` records before a command
  // overwrites any record, so that a full disk stops it before it has changed anything.
  // A failure is reported and retried as f_write's are; giving up throws IoError.
  void reserve(std::int32_t records);
  // Cuts the file back to `records` records (checked I/O).
  void cut_back(std::int32_t records);
  // Takes the pending I/O result into io_result and returns it.
  int err_msg();

  // Checked I/O: failures throw IoError.
  // Opens `path` as data_file (data_file_open unchanged) and holds its lock until it is
  // closed, so that a second program cannot write it meanwhile; a file another program
  // holds is refused with kAccessDenied, before anything is truncated.
  void open_file(const std::string& path, OpenMode mode);
  void seek(std::int32_t record);
  bool eof();                   // the position is at or past the last record
  std::int32_t file_records();  // records in the file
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
  // were until settle(). Where the file is not mapped, record n is read into
  // record_buffer as read_record does (failures retried alike). Good until the next
  // look, read, write, open or close.
  RecordView look(std::int32_t n) {
    if (n >= 0 && n < mapped_records_) {
      looked_ = n;
      return RecordView(map_ + static_cast<std::size_t>(n) * kRecordSize);
    }
    return look_unmapped(n);
  }
  // Leaves record_buffer and the position as reading each record looked at would have:
  // the last one looked at in place is copied into record_buffer.
  void settle();
  // True while the file's records are read from its mapping.
  bool mapped() const { return map_ != nullptr; }
  // The mapping with every record of the file (made anew when the file has grown past
  // it), record n at n * kRecordSize; nullptr where the file is not mapped. For walks
  // that hand records to several threads; good until the next write, open or close.
  const std::uint8_t* mapped_file();
  // The links of every record, gathered from the mapping and kept, and kept right by
  // every write, until the file grows, fails a write or is closed; nullptr where the
  // file is not mapped.
  const LinkTable* links();
  // The chain order a sound walk of the whole chain found, kept with the links (see
  // LinkTable::chain_order); nullptr where none is kept.
  const std::vector<std::int32_t>* chain_order() { return links_ ? links_->chain_order() : nullptr; }
  void keep_chain_order(std::vector<std::int32_t> order) {
    if (links_) links_->keep_chain_order(std::move(order));
  }

  // No record is read again before the file is closed (it is about to be replaced): the
  // mapping goes, and the system may let the file's pages go. Touches nothing but the
  // mapping, so it may run on another thread while nothing else uses this file.
  void let_pages_go();

  std::int32_t position() const { return pos_; }
  bool handle_open() const { return handle_ >= 0; }
  // The file open as data_file, if any.
  std::optional<FileId> open_identity();

  FileLayer& fs() { return fs_; }
  host::Host& host() { return host_; }

 private:
  int try_read();
  int try_write();
  int try_close();
  template <typename Op>
  void retry(Op op);
  RecordView look_unmapped(std::int32_t n);
  // Maps the file with room to grow; without a mapping the records are read in blocks.
  void map_file();
  void unmap_file();
  void drop_cache();
  void release_kept();
  // Makes room to keep block b; false when it cannot be kept (it is then read into run_).
  bool make_kept_room(std::int32_t b);

  FileLayer& fs_;
  host::Host& host_;
  int handle_ = -1;
  std::int32_t pos_ = 0;
  std::int64_t size_bytes_ = 0;
  int pending_ = 0;

  // Where the file layer maps the file, records are read from the mapping: it shares
  // the file's pages, so it always shows what was written, and takes no memory of its
  // own. It reaches past the end of the file, so that the file can grow into it; it is
  // made anew only when the file has grown past it.
  const std::uint8_t* map_ = nullptr;
  std::int64_t map_bytes_ = 0;
  std::int32_t mapped_records_ = 0;  // records of the file inside the mapping
  std::int32_t looked_ = -1;         // looked at in place and not yet in record_buffer
  std::unique_ptr<LinkTable> links_;
  QuizRecord::Bytes look_copy_{};  // the record looked at, where the file is not mapped

  // Without a mapping, records are read in aligned blocks. Reads that go on in file
  // order pass through one block at a time (run_). A block reached by a jump, as to a
  // card that was added later and linked in from elsewhere, is kept until the file is
  // closed: a chain whose physical order differs from its order then reads each block
  // once, not once per jump. Kept block b lies at b * kBlockBytes of one stretch of
  // memory reserved for the whole file and backed only where blocks were read, in huge
  // pages where the system offers them: jumps about a large file would otherwise miss
  // the page tables nearly every time. Past kKeptBytesMax the kept blocks are let go and
  // gathered anew. A write updates the copies it touches.
  static constexpr std::int32_t kBlockRecords = 1024;
  static constexpr std::size_t kBlockBytes = static_cast<std::size_t>(kBlockRecords) * kRecordSize;
  static constexpr std::size_t kKeptBytesMax = std::size_t{1} << 30;
  std::vector<std::uint8_t> run_;
  std::int32_t run_count_ = 0;    // records read into run_
  std::int32_t run_block_ = -1;   // the block number run_ holds, -1 for none
  std::int32_t read_on_ = -1;     // the record after the last one read
  std::uint8_t* kept_area_ = nullptr;
  std::size_t kept_area_bytes_ = 0;
  std::vector<std::int32_t> kept_count_;  // records read into kept block b, -1 for none
  std::size_t kept_bytes_ = 0;
};

}  // namespace store

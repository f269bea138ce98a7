#include "store/data_file.h"

#include <cerrno>
#include <cstring>

#include "store/io_result.h"
#include "text/sjis.h"

namespace store {

DataFile::~DataFile() {
  if (handle_ >= 0) fs_.close(handle_);
}

bool DataFile::exist(std::string_view name) {
  pending_ = 0;
  if (name.empty()) return false;
  int h = -1;
  if (fs_.open(std::string(name), OpenMode::ReadWrite, h) != 0) return false;
  bool usable = fs_.lock(h) == 0;
  if (!usable) {
    // Our own open of the same file holds the lock: that is no other program.
    const std::optional<FileId> own = open_identity();
    FileId id;
    usable = own && fs_.identity(h, id) == 0 && id == *own;
  }
  return fs_.close(h) == 0 && usable;
}

std::optional<FileId> DataFile::open_identity() {
  FileId id;
  if (handle_ < 0 || fs_.identity(handle_, id) != 0) return std::nullopt;
  return id;
}

void DataFile::quiz_open() {
  if (!exist(data_file_name)) return;
  if (data_file_open) f_close();
  open_file(data_file_name, OpenMode::ReadWrite);
  data_file_open = true;
}

void DataFile::open_file(const std::string& path, OpenMode mode) {
  if (handle_ >= 0) {
    // A file left open by an abandoned command is let go before another is opened.
    fs_.close(handle_);
    handle_ = -1;
  }
  // Creating truncates: an existing file is first opened and locked, so that one held
  // by another program is refused before its contents are gone.
  int guard = -1;
  if (mode == OpenMode::Create && fs_.open(path, OpenMode::ReadWrite, guard) == 0) {
    if (int rc = fs_.lock(guard)) {
      fs_.close(guard);
      throw IoError(rc);
    }
  }
  int h = -1;
  int rc = fs_.open(path, mode, h);
  if (guard >= 0) fs_.close(guard);
  if (rc) throw IoError(rc);
  std::int64_t bytes = 0;
  if ((rc = fs_.lock(h)) || (rc = fs_.size(h, bytes))) {
    fs_.close(h);
    throw IoError(rc);
  }
  handle_ = h;
  size_bytes_ = bytes;
  pos_ = 0;
  drop_cache();
}

void DataFile::seek(std::int32_t record) {
  if (handle_ < 0) throw IoError(kFileNotOpen);
  if (record < 0) throw IoError(io_code_from_errno(EINVAL));
  pos_ = record;
}

bool DataFile::eof() {
  if (handle_ < 0) throw IoError(kFileNotOpen);
  return pos_ >= size_bytes_ / kRecordSize;
}

std::int32_t DataFile::file_records() {
  if (handle_ < 0) throw IoError(kFileNotOpen);
  return static_cast<std::int32_t>(size_bytes_ / kRecordSize);
}

void DataFile::close_checked() {
  if (handle_ < 0) throw IoError(kFileNotOpen);
  const int h = handle_;
  handle_ = -1;
  drop_cache();
  if (int rc = fs_.close(h)) throw IoError(rc);
}

int DataFile::err_msg() {
  const int code = pending_;
  pending_ = 0;
  io_result = code;
  return code;
}

template <typename Op>
void DataFile::retry(Op op) {
  for (;;) {
    pending_ = op();
    const int code = err_msg();
    if (code == 0) return;
    if (!host_.retry_box(err_msg_text(code))) throw IoError(code);
  }
}

int DataFile::try_read() {
  if (handle_ < 0) return kFileNotOpen;
  if (pos_ >= cache_first_ && pos_ < cache_first_ + cache_count_) {
    record_buffer = QuizRecord::decode(cache_.data() + static_cast<std::size_t>(pos_ - cache_first_) * kRecordSize);
    ++pos_;
    return 0;
  }
  cache_.resize(static_cast<std::size_t>(kBlockRecords) * kRecordSize);
  std::size_t got = 0;
  drop_cache();
  if (int rc = fs_.read_at(handle_, static_cast<std::int64_t>(pos_) * kRecordSize, cache_.data(), cache_.size(), got))
    return rc;
  if (got < static_cast<std::size_t>(kRecordSize)) return kReadPastEnd;
  cache_first_ = pos_;
  cache_count_ = static_cast<std::int32_t>(got / kRecordSize);
  record_buffer = QuizRecord::decode(cache_.data());
  ++pos_;
  return 0;
}

int DataFile::try_write() {
  if (handle_ < 0) return kFileNotOpen;
  const QuizRecord::Bytes bytes = record_buffer.encoded();
  const std::int64_t offset = static_cast<std::int64_t>(pos_) * kRecordSize;
  if (int rc = fs_.write_at(handle_, offset, bytes.data(), bytes.size())) {
    drop_cache();
    return rc;
  }
  if (pos_ >= cache_first_ && pos_ < cache_first_ + cache_count_) {
    std::memcpy(cache_.data() + static_cast<std::size_t>(pos_ - cache_first_) * kRecordSize, bytes.data(),
                bytes.size());
  }
  if (offset + kRecordSize > size_bytes_) size_bytes_ = offset + kRecordSize;
  ++pos_;
  return 0;
}

int DataFile::try_close() {
  if (handle_ < 0) return kFileNotOpen;
  if (int rc = fs_.close(handle_)) return rc;
  handle_ = -1;
  drop_cache();
  return 0;
}

void DataFile::f_read() {
  retry([this] { return try_read(); });
}
void DataFile::f_write() {
  retry([this] { return try_write(); });
}
void DataFile::f_close() {
  retry([this] { return try_close(); });
  data_file_open = false;
}

}  // namespace store

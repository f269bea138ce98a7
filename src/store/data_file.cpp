#include "store/data_file.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "store/io_result.h"
#include "text/sjis.h"

namespace store {
namespace {

void take_record(const std::uint8_t* bytes, QuizRecord& into) {
  if constexpr (kRecordAsOnDisk) {
    std::memcpy(static_cast<void*>(&into), bytes, kRecordSize);
  } else {
    into = QuizRecord::decode(bytes);
  }
}

void give_record(const QuizRecord& from, std::uint8_t* bytes) {
  if constexpr (kRecordAsOnDisk) {
    std::memcpy(bytes, static_cast<const void*>(&from), kRecordSize);
  } else {
    from.encode(bytes);
  }
}

}  // namespace

DataFile::~DataFile() {
  unmap_file();
  if (handle_ >= 0) fs_.close(handle_);
  release_kept();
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
  if (fs_.close(h) == 0) return usable;
  // The probe holds a lock while it is open: a close that failed is tried once more so
  // that the file is not left locked against this program itself.
  fs_.close(h);
  return false;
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
    settle();
    unmap_file();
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
  looked_ = -1;
  drop_cache();
  map_file();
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
  settle();
  unmap_file();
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

void DataFile::map_file() {
  unmap_file();
  // Room for an eighth more, at least a megabyte: cards added one by one seldom need a
  // new mapping.
  constexpr std::int64_t kRoomMin = std::int64_t{1} << 20;
  const std::int64_t bytes = size_bytes_ + std::max(kRoomMin, size_bytes_ / 8);
  map_ = fs_.map(handle_, bytes);
  if (!map_) return;
  map_bytes_ = bytes;
  mapped_records_ = static_cast<std::int32_t>(std::min(size_bytes_, map_bytes_) / kRecordSize);
}

void DataFile::unmap_file() {
  links_.reset();
  if (map_) fs_.unmap(map_, map_bytes_);
  map_ = nullptr;
  map_bytes_ = 0;
  mapped_records_ = 0;
}

void DataFile::let_pages_go() {
  if (looked_ >= 0) return;  // a record looked at in place still waits to be settled
  unmap_file();
  if (handle_ >= 0) fs_.forget_pages(handle_);
}

void DataFile::settle() {
  if (looked_ < 0) return;
  const std::int32_t n = looked_;
  looked_ = -1;
  take_record(map_ + static_cast<std::size_t>(n) * kRecordSize, record_buffer);
  pos_ = n + 1;
  read_on_ = pos_;
}

RecordView DataFile::look_unmapped(std::int32_t n) {
  if (map_ && n >= mapped_records_ && n < size_bytes_ / kRecordSize) {
    // The file has grown past its mapping.
    map_file();
    if (n < mapped_records_) {
      looked_ = n;
      return RecordView(map_ + static_cast<std::size_t>(n) * kRecordSize);
    }
  }
  settle();
  read_record(n);
  give_record(record_buffer, look_copy_.data());
  return RecordView(look_copy_.data());
}

const std::uint8_t* DataFile::mapped_file() {
  if (map_ && mapped_records_ < size_bytes_ / kRecordSize) map_file();
  return map_;
}

const LinkTable* DataFile::links() {
  const std::uint8_t* base = mapped_file();
  if (!base) return nullptr;
  if (!links_) links_ = std::make_unique<LinkTable>(base, file_records());
  return links_->ok() ? links_.get() : nullptr;
}

void DataFile::drop_cache() {
  run_block_ = -1;
  read_on_ = -1;
  release_kept();
}

void DataFile::release_kept() {
  if (kept_area_) munmap(kept_area_, kept_area_bytes_);
  kept_area_ = nullptr;
  kept_area_bytes_ = 0;
  kept_count_.clear();
  kept_bytes_ = 0;
}

bool DataFile::make_kept_room(std::int32_t b) {
  if (kept_area_ && kept_bytes_ + kBlockBytes > kKeptBytesMax) release_kept();
  if (!kept_area_) {
    const std::int64_t blocks = (size_bytes_ / kRecordSize + kBlockRecords - 1) / kBlockRecords;
    if (blocks <= 0) return false;
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t bytes = (static_cast<std::size_t>(blocks) * kBlockBytes + kHugePage - 1) / kHugePage * kHugePage;
    void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
    madvise(area, bytes, MADV_HUGEPAGE);
#endif
    kept_area_ = static_cast<std::uint8_t*>(area);
    kept_area_bytes_ = bytes;
    kept_count_.assign(static_cast<std::size_t>(blocks), -1);
  }
  return static_cast<std::size_t>(b) < kept_count_.size();  // a block the file grew by is not kept
}

int DataFile::try_read() {
  if (handle_ < 0) return kFileNotOpen;
  if (map_ && pos_ >= mapped_records_ && pos_ < size_bytes_ / kRecordSize) map_file();
  if (map_) {
    if (pos_ >= mapped_records_) return kReadPastEnd;
    take_record(map_ + static_cast<std::size_t>(pos_) * kRecordSize, record_buffer);
    looked_ = -1;
    read_on_ = ++pos_;
    return 0;
  }
  const std::int32_t b = pos_ / kBlockRecords;
  const std::int32_t at = pos_ % kBlockRecords;
  const std::uint8_t* bytes = nullptr;
  std::int32_t count = 0;
  if (b == run_block_) {
    bytes = run_.data();
    count = run_count_;
  } else if (static_cast<std::size_t>(b) < kept_count_.size() && kept_count_[static_cast<std::size_t>(b)] >= 0) {
    bytes = kept_area_ + static_cast<std::size_t>(b) * kBlockBytes;
    count = kept_count_[static_cast<std::size_t>(b)];
  } else {
    // In file order: the first read, the block after the run's, or the record right after
    // the last one read.
    const bool in_order = run_block_ < 0 || b == run_block_ + 1 || pos_ == read_on_;
    const bool keep = !in_order && make_kept_room(b);
    std::uint8_t* into;
    if (keep) {
      into = kept_area_ + static_cast<std::size_t>(b) * kBlockBytes;
    } else {
      run_block_ = -1;
      run_.resize(kBlockBytes);
      into = run_.data();
    }
    std::size_t got = 0;
    if (int rc = fs_.read_at(handle_, static_cast<std::int64_t>(b) * kBlockRecords * kRecordSize, into, kBlockBytes,
                             got))
      return rc;
    count = static_cast<std::int32_t>(got / kRecordSize);
    if (keep) {
      kept_count_[static_cast<std::size_t>(b)] = count;
      kept_bytes_ += kBlockBytes;
    } else {
      run_count_ = count;
      run_block_ = b;
    }
    bytes = into;
  }
  if (at >= count) return kReadPastEnd;
  take_record(bytes + static_cast<std::size_t>(at) * kRecordSize, record_buffer);
  looked_ = -1;
  read_on_ = ++pos_;
  return 0;
}

int DataFile::try_write() {
  if (handle_ < 0) return kFileNotOpen;
  QuizRecord::Bytes bytes;
  give_record(record_buffer, bytes.data());
  const std::int64_t offset = static_cast<std::int64_t>(pos_) * kRecordSize;
  if (int rc = fs_.write_at(handle_, offset, bytes.data(), bytes.size())) {
    // Part of a record written past the end would stand there as a record cut short.
    if (offset + kRecordSize > size_bytes_) fs_.truncate(handle_, size_bytes_);
    drop_cache();
    links_.reset();
    return rc;
  }
  if (links_ && pos_ < links_->size()) {
    links_->set(pos_, RecordLink::of(RecordView(bytes.data())));
  } else {
    links_.reset();  // the file grew: gathered anew when next asked for
  }
  const std::int32_t b = pos_ / kBlockRecords;
  const std::int32_t at = pos_ % kBlockRecords;
  std::uint8_t* copy = nullptr;
  std::int32_t* count = nullptr;
  if (b == run_block_) {
    copy = run_.data();
    count = &run_count_;
  } else if (static_cast<std::size_t>(b) < kept_count_.size() && kept_count_[static_cast<std::size_t>(b)] >= 0) {
    copy = kept_area_ + static_cast<std::size_t>(b) * kBlockBytes;
    count = &kept_count_[static_cast<std::size_t>(b)];
  }
  if (copy) {
    if (at <= *count) {  // a record of the copy, or the one right behind it
      std::memcpy(copy + static_cast<std::size_t>(at) * kRecordSize, bytes.data(), bytes.size());
      if (at == *count) ++*count;
    } else if (b == run_block_) {
      run_block_ = -1;
    } else {
      *count = -1;
    }
  }
  if (offset + kRecordSize > size_bytes_) {
    size_bytes_ = offset + kRecordSize;
    if (map_) mapped_records_ = static_cast<std::int32_t>(std::min(size_bytes_, map_bytes_) / kRecordSize);
  }
  // The buffer was the caller's to change; a record looked at before is not copied over it.
  looked_ = -1;
  ++pos_;
  return 0;
}

int DataFile::try_close() {
  if (handle_ < 0) return kFileNotOpen;
  settle();
  if (int rc = fs_.close(handle_)) return rc;
  unmap_file();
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
void DataFile::reserve(std::int32_t records) {
  const std::int64_t bytes = static_cast<std::int64_t>(records) * kRecordSize;
  retry([&] {
    if (handle_ < 0) return kFileNotOpen;
    return bytes > size_bytes_ ? fs_.reserve(handle_, size_bytes_, bytes - size_bytes_) : 0;
  });
}
void DataFile::cut_back(std::int32_t records) {
  if (handle_ < 0) throw IoError(kFileNotOpen);
  const std::int64_t bytes = static_cast<std::int64_t>(records) * kRecordSize;
  if (bytes >= size_bytes_) return;
  settle();
  if (int rc = fs_.truncate(handle_, bytes)) throw IoError(rc);
  size_bytes_ = bytes;
  // Records past the new end are gone: nothing read of them before may be served again.
  drop_cache();
  links_.reset();
  if (map_) mapped_records_ = static_cast<std::int32_t>(std::min(size_bytes_, map_bytes_) / kRecordSize);
}
void DataFile::f_close() {
  retry([this] { return try_close(); });
  data_file_open = false;
}

}  // namespace store

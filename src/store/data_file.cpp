#include "store/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>

#include "os/io_result.h"
#include "os/path_rule.h"
#include "store/transaction.h"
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
}

int DataFile::probe(std::string_view name) {
  pending_ = 0;
  if (name.empty()) return os::kFileNotFound;
  int h = -1;
  const os::OpenMode mode = use == Use::Write ? os::OpenMode::ReadWrite : os::OpenMode::ReadOnly;
  if (const int rc = fs_.open(std::string(name), mode, h)) return rc;
  // Programs that have the file open share its lock; only a whole-file replacement
  // holds it exclusively (the folder's hold orders the writers).
  int code = use == Use::Beside ? 0 : fs_.lock_shared(h);
  if (code) {
    // Our own open of the same file holds the lock: that is no other program.
    const std::optional<os::FileId> own = open_identity();
    os::FileId id;
    if (own && fs_.identity(h, id) == 0 && id == *own) code = 0;
  }
  if (const int closed = fs_.close(h)) {
    // The probe holds a lock while it is open: a close that failed is tried once more so
    // that the file is not left locked against this program itself.
    fs_.close(h);
    return closed;
  }
  return code;
}

std::optional<os::FileId> DataFile::open_identity() {
  os::FileId id;
  if (handle_ < 0 || fs_.identity(handle_, id) != 0) return std::nullopt;
  return id;
}

void DataFile::quiz_open() {
  if (!exist(data_file_name)) return;
  if (data_file_open) f_close();
  open_file(data_file_name, use == Use::Write ? os::OpenMode::ReadWrite : os::OpenMode::ReadOnly);
  data_file_open = true;
}

void DataFile::open_file(const std::string& path, os::OpenMode mode) {
  if (handle_ >= 0) {
    // A file left open by an abandoned command is let go before another is opened.
    settle();
    unmap_file();
    fs_.close(handle_);
    handle_ = -1;
  }
  // The file is held shared (folder_lock.h): other programs read it and change it beside
  // this one, each change under the folder's exclusive hold.
  const std::string full = os::absolute(fs_, path);
  // Creating truncates: an existing file is first opened and locked, so that one held
  // by another program is refused before its contents are gone.
  int guard = -1;
  if (mode == os::OpenMode::Create && fs_.open(path, os::OpenMode::ReadWrite, guard) == 0) {
    if (int rc = fs_.lock(guard)) {
      fs_.close(guard);
      throw os::IoError(rc);
    }
  }
  int h = -1;
  int rc = fs_.open(path, mode, h);
  if (guard >= 0) fs_.close(guard);
  if (rc) throw os::IoError(rc);
  std::int64_t bytes = 0;
  if ((use != Use::Beside && (rc = fs_.lock_shared(h))) || (rc = fs_.size(h, bytes))) {
    fs_.close(h);
    throw os::IoError(rc);
  }
  if (bytes / kRecordSize > std::numeric_limits<std::int32_t>::max()) {
    // More records than a record number can count.
    fs_.close(h);
    throw os::IoError(os::io_code_from_errno(EFBIG));
  }
  handle_ = h;
  open_name_ = full;
  size_bytes_ = bytes;
  pos_ = 0;
  looked_ = -1;
  if ((rc = map_file())) {
    handle_ = -1;
    fs_.close(h);
    throw os::IoError(rc);
  }
}

void DataFile::seek(std::int32_t record) {
  if (handle_ < 0) throw os::IoError(os::kFileNotOpen);
  if (record < 0) throw os::IoError(os::io_code_from_errno(EINVAL));
  pos_ = record;
}

bool DataFile::eof() {
  if (handle_ < 0) throw os::IoError(os::kFileNotOpen);
  return pos_ >= size_bytes_ / kRecordSize;
}

std::int32_t DataFile::file_records() {
  if (handle_ < 0) throw os::IoError(os::kFileNotOpen);
  return static_cast<std::int32_t>(size_bytes_ / kRecordSize);
}

void DataFile::close_checked() {
  if (handle_ < 0) throw os::IoError(os::kFileNotOpen);
  settle();
  if (journal_) sync();
  unmap_file();
  const int h = handle_;
  handle_ = -1;
  const int rc = fs_.close(h);
  if (rc) throw os::IoError(rc);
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
    if (!host_.retry_box(os::err_msg_text(code))) throw os::IoError(code);
  }
}

int DataFile::map_file() {
  unmap_file();
  // Room for an eighth more, at least a megabyte: cards added one by one seldom need a
  // new mapping.
  constexpr std::int64_t kRoomMin = std::int64_t{1} << 20;
  const std::int64_t bytes = size_bytes_ + std::max(kRoomMin, size_bytes_ / 8);
  std::shared_ptr<const os::Mapping> fresh;
  if (int rc = fs_.map(handle_, bytes, fresh)) {
    stale_ = true;
    return rc;
  }
  map_ = std::move(fresh);
  base_ = map_->data();
  mapped_records_ = static_cast<std::int32_t>(std::min(size_bytes_, map_->bytes()) / kRecordSize);
  return 0;
}

void DataFile::unmap_file() {
  links_.reset(0);
  map_.reset();
  base_ = nullptr;
  mapped_records_ = 0;
  stale_ = false;
}

void DataFile::mark_stale() {
  stale_ = true;
  mapped_records_ = 0;
}

int DataFile::mapping_for(std::int32_t pos) {
  if (!stale_ && map_ && (pos < mapped_records_ || pos >= size_bytes_ / kRecordSize)) return 0;
  settle();
  return map_file();
}

os::OldPages DataFile::give_up_pages() {
  if (looked_ >= 0) return {};  // a record looked at in place still waits to be settled
  os::OldPages old{map_, handle_};
  unmap_file();
  return old;
}

void DataFile::settle() {
  if (looked_ < 0) return;
  const std::int32_t n = looked_;
  looked_ = -1;
  take_record(base_ + static_cast<std::size_t>(n) * kRecordSize, record_buffer);
  pos_ = n + 1;
}

RecordView DataFile::look_far(std::int32_t n) {
  if (handle_ >= 0 && n >= 0) {
    if (int rc = mapping_for(n)) throw os::IoError(rc);
    if (n < mapped_records_) {
      looked_ = n;
      return RecordView(base_ + static_cast<std::size_t>(n) * kRecordSize);
    }
  }
  settle();
  read_record(n);
  give_record(record_buffer, look_copy_.data());
  return RecordView(look_copy_.data());
}

std::shared_ptr<const os::Mapping> DataFile::mapped_file() {
  if (handle_ < 0) throw os::IoError(os::kFileNotOpen);
  if (int rc = mapping_for(mapped_records_)) throw os::IoError(rc);
  return map_;
}

void DataFile::confirm_reads() {
  if (handle_ < 0 || !map_) return;
  if (int rc = fs_.check_read(handle_, *map_, size_bytes_)) {
    mark_stale();
    throw os::IoError(rc);
  }
}

RecordLink DataFile::gather_link(std::int32_t n) {
  const std::shared_ptr<const os::Mapping> map = mapped_file();
  if (n < 0 || n >= mapped_records_) throw os::IoError(os::kReadPastEnd);
  if (links_.size() != mapped_records_) links_.reset(mapped_records_);
  if (links_.gather(n, map->data())) return links_.at(n);
  return RecordLink::of(RecordView(map->data() + static_cast<std::size_t>(n) * kRecordSize));  // no memory for the table
}

int DataFile::try_read() {
  if (handle_ < 0) return os::kFileNotOpen;
  if (int rc = mapping_for(pos_)) return rc;
  if (pos_ >= mapped_records_) return os::kReadPastEnd;
  take_record(base_ + static_cast<std::size_t>(pos_) * kRecordSize, record_buffer);
  if (int rc = fs_.check_read(handle_, *map_, static_cast<std::int64_t>(pos_ + 1) * kRecordSize)) {
    mark_stale();
    return rc;
  }
  looked_ = -1;
  ++pos_;
  return 0;
}

int DataFile::try_write() {
  if (handle_ < 0) return os::kFileNotOpen;
  std::int64_t now = 0;
  QuizRecord::Bytes bytes;
  give_record(record_buffer, bytes.data());
  const std::int64_t offset = static_cast<std::int64_t>(pos_) * kRecordSize;
  if (int rc = fs_.write_at(handle_, offset, bytes.data(), bytes.size())) {
    links_.forget(pos_);
    // Part of a record written past the end would stand there as a record cut short: it
    // is cut back. Where that fails, the size the file has now is this program's doing,
    // and a retry writes the whole record over it.
    if (offset + kRecordSize > size_bytes_ && fs_.truncate(handle_, size_bytes_) != 0 &&
        fs_.size(handle_, now) == 0 && now > size_bytes_)
      size_bytes_ = now;
    return rc;
  }
  links_.set(pos_, RecordLink::of(RecordView(bytes.data())));
  if (offset + kRecordSize > size_bytes_) {
    size_bytes_ = offset + kRecordSize;
    if (map_ && !stale_) mapped_records_ = static_cast<std::int32_t>(std::min(size_bytes_, map_->bytes()) / kRecordSize);
  }
  // The buffer was the caller's to change; a record looked at before is not copied over it.
  looked_ = -1;
  ++pos_;
  return 0;
}

int DataFile::try_close() {
  if (handle_ < 0) return os::kFileNotOpen;
  settle();
  // What a change wrote is on the disk before the file is let go.
  if (journal_) {
    if (int rc = fs_.sync(handle_)) return rc;
  }
  if (int rc = fs_.close(handle_)) return rc;
  unmap_file();
  handle_ = -1;
  return 0;
}

void DataFile::f_read() {
  retry([this] { return try_read(); });
}

void DataFile::check_still_named() {
  if (handle_ < 0) return;
  os::FileId named;
  os::FileId open;
  if (fs_.identity(open_name_, named) != 0 || fs_.identity(handle_, open) != 0 || named != open)
    throw os::IoError(os::kFileReplaced);
  // The same file, grown or cut by another program. (A size that cannot be had is left
  // to the write to report; a failed write of this program's own may have left part of
  // a record at the end.)
  std::int64_t bytes = -1;
  if (fs_.size(handle_, bytes) == 0 && (bytes < size_bytes_ || bytes >= size_bytes_ + kRecordSize))
    throw os::IoError(os::kFileReplaced);
}

bool DataFile::as_left() {
  try {
    check_still_named();
  } catch (const os::IoError&) {
    return false;
  }
  return true;
}

void DataFile::f_write() {
  if (!journal_) {
    Change change(*this, "write");
    f_write();
    change.commit();
    return;
  }
  check_still_named();
  // A journal that cannot be written is told and retried as the write would be.
  retry([this] {
    try {
      guard_write(pos_);
    } catch (const os::IoError& e) {
      return e.code();
    }
    return try_write();
  });
}

void DataFile::guard_write(std::int32_t r) {
  if (!journal_->started() || !journal_->covers(r)) protect({r});
  journal_->touched();
}

std::string DataFile::data_path() {
  if (!data_file_name.empty() && data_file_name[0] == '/') return data_file_name;
  return os::full_path(fs_, data_file_name);
}

void DataFile::protect(const std::vector<std::int32_t>& records) {
  if (!journal_) return;
  if (!journal_->started()) journal_->before_first_write(*this);
  std::vector<std::pair<std::int32_t, std::string>> images;
  const std::int32_t old = std::min(journal_->old_records(), handle_ >= 0 ? file_records() : 0);
  bool any = false;
  for (const std::int32_t r : records) any = any || (r >= 0 && r < old && !journal_->covers(r));
  if (any) {
    // Read past the mapping and the record buffer, which stay as the caller left them;
    // neighbours in one read.
    std::vector<std::int32_t> wanted;
    for (const std::int32_t r : records) {
      if (r >= 0 && r < old && !journal_->covers(r)) wanted.push_back(r);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::string run;
    for (std::size_t i = 0; i < wanted.size();) {
      std::size_t j = i + 1;
      while (j < wanted.size() && wanted[j] == wanted[j - 1] + 1 && j - i < 4096) ++j;
      run.resize((j - i) * kRecordSize);
      std::size_t got = 0;
      if (int rc = fs_.read_at(handle_, static_cast<std::int64_t>(wanted[i]) * kRecordSize, run.data(), run.size(), got))
        throw os::IoError(rc);
      if (got != run.size()) throw os::IoError(os::kReadPastEnd);
      for (std::size_t k = i; k < j; ++k) images.emplace_back(wanted[k], run.substr((k - i) * kRecordSize, kRecordSize));
      i = j;
    }
  }
  journal_->cover_records(std::move(images));
}

void DataFile::sync() {
  if (handle_ < 0) throw os::IoError(os::kFileNotOpen);
  if (int rc = fs_.sync(handle_)) throw os::IoError(rc);
}

void DataFile::forget_view() {
  settle();
  unmap_file();
  std::int64_t bytes = 0;
  if (handle_ >= 0 && fs_.size(handle_, bytes) == 0) size_bytes_ = bytes;
}
bool DataFile::reserve(std::int32_t records) {
  const std::int64_t bytes = static_cast<std::int64_t>(records) * kRecordSize;
  bool reserved = true;
  retry([&] {
    if (handle_ < 0) return os::kFileNotOpen;
    const int rc = bytes > size_bytes_ ? fs_.reserve(handle_, size_bytes_, bytes - size_bytes_) : 0;
    if (rc != os::kCannotReserve) return rc;
    reserved = false;
    return 0;
  });
  return reserved;
}
void DataFile::cut_back(std::int32_t records) {
  if (handle_ < 0) throw os::IoError(os::kFileNotOpen);
  const std::int64_t bytes = static_cast<std::int64_t>(records) * kRecordSize;
  if (bytes >= size_bytes_) return;
  if (!journal_) {
    Change change(*this, "write");
    cut_back(records);
    change.commit();
    return;
  }
  // The records cut away are covered as those written over are.
  std::vector<std::int32_t> cut;
  for (std::int32_t r = records; r < file_records(); ++r) cut.push_back(r);
  protect(cut);
  journal_->touched();
  settle();
  if (int rc = fs_.truncate(handle_, bytes)) throw os::IoError(rc);
  size_bytes_ = bytes;
  // Records past the new end are gone: no link of them may be served again.
  links_.reset(0);
  if (map_ && !stale_) mapped_records_ = static_cast<std::int32_t>(std::min(size_bytes_, map_->bytes()) / kRecordSize);
}
void DataFile::f_close() {
  retry([this] { return try_close(); });
  data_file_open = false;
}

}  // namespace store

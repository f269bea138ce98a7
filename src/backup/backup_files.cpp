/*
 * Copies, links, sums, writes and removes files through os::FileLayer, whose nonzero codes mostly
 * become a Failure carrying the path. Whole files are read in pieces by read_through, so a sum
 * needs no more than one piece in memory. Files written or linked here are synced before they are
 * closed; their folder's entry is synced only when the caller asks through sync_folder.
 */
#include "backup/backup_files.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace backup {
namespace {

// A file open through the layer, closed on every road.
class Open {
 public:
  Open(os::FileLayer& fs, const std::string& path, os::OpenMode mode) : fs_(fs), path_(path) {
    if (int rc = fs_.open(path, mode, handle_)) throw Failure(rc, path);
  }
  // Closes what finish has not, as when an exception passes; the close's code is dropped here, so
  // a writer must call finish to learn of a failure.
  ~Open() {
    if (handle_ >= 0) fs_.close(handle_);
  }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  int get() const { return handle_; }
  void check(int rc) const {
    if (rc) throw Failure(rc, path_);
  }
  // Syncs and closes, reporting what either found.
  void finish(bool sync = true) {
    if (sync) check(fs_.sync(handle_));
    // The handle is forgotten before the close, so that a failing close is not repeated by the
    // destructor.
    const int h = handle_;
    handle_ = -1;
    check(fs_.close(h));
  }

 private:
  os::FileLayer& fs_;
  std::string path_;
  int handle_ = -1;
};

constexpr std::size_t kPiece = std::size_t{1} << 21;

// Reads the whole open file in pieces, each handed to `use`.
template <class Use>
std::int64_t read_through(os::FileLayer& fs, const Open& in, Use&& use) {
  std::string piece(kPiece, '\0');
  std::int64_t at = 0;
  for (;;) {
    std::size_t got = 0;
    in.check(fs.read_at(in.get(), at, piece.data(), piece.size(), got));
    // Only a read of zero bytes ends the loop; a short read just moves the next one on by what was
    // got.
    if (got == 0) return at;
    use(std::string_view(piece.data(), got), at);
    at += static_cast<std::int64_t>(got);
  }
}

FileSum sum_open(os::FileLayer& fs, const Open& in) {
  Checksum c;
  FileSum s;
  s.bytes = read_through(fs, in, [&](std::string_view piece, std::int64_t) { c.add(piece); });
  s.sum = c.value();
  return s;
}

}  // namespace

namespace {
constexpr std::size_t kBlock = 32;
constexpr std::uint64_t kPrime = 0x100000001b3ull;
// The multiplication carries changes only towards the high bits; the shift and xor bring them back
// down to the low ones.
inline std::uint64_t mix(std::uint64_t lane, std::uint64_t word) {
  lane = (lane ^ word) * kPrime;
  return lane ^ (lane >> 29);
}
}  // namespace

// Four lanes of eight bytes each, mixed side by side, so that the processor works on all
// four at once.
void Checksum::block(const char* at) {
  for (int i = 0; i < 4; ++i) {
    std::uint64_t w;
    // Copied because the bytes may not be aligned for a 64-bit read. The word takes the machine's
    // byte order, so the sum depends on it.
    std::memcpy(&w, at + 8 * i, 8);
    lanes_[i] = mix(lanes_[i], w);
  }
}

// Between calls pending_ holds fewer than 32 bytes, which makes the sum independent of how the
// input is split. With 20 bytes and then 50, the second call takes 12 to complete a block, mixes
// one more block of 32 and keeps 6.
void Checksum::add(std::string_view bytes) {
  length_ += bytes.size();
  if (!pending_.empty()) {
    const std::size_t take = std::min(kBlock - pending_.size(), bytes.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (pending_.size() < kBlock) return;
    block(pending_.data());
    pending_.clear();
  }
  std::size_t i = 0;
  for (; i + kBlock <= bytes.size(); i += kBlock) block(bytes.data() + i);
  pending_.assign(bytes.substr(i));
}

// Changes no state, so more bytes may be added afterwards. The tail still pending is mixed in byte
// by byte after the lanes.
std::uint64_t Checksum::value() const {
  std::uint64_t sum = length_;
  for (const std::uint64_t lane : lanes_) sum = mix(sum, lane);
  for (const char c : pending_) sum = mix(sum, static_cast<unsigned char>(c));
  return sum;
}

std::uint64_t checksum(std::string_view bytes) {
  Checksum c;
  c.add(bytes);
  return c.value();
}

std::string sum_text(std::uint64_t sum) {
  // Sixteen digits, padded with zeros, and the closing null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
  return hex;
}

void make_folders(os::FileLayer& fs, const std::string& path) {
  if (path.empty()) throw Failure(os::kFileNotFound, path);
  int rc = fs.make_folder(path);
  // Parents are made only when this folder's own cannot be found. For /a/b/c where only /a exists,
  // c fails, the recursive call makes /a/b, and c is tried again.
  if (rc == os::kFileNotFound) {
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) make_folders(fs, path.substr(0, slash));
    rc = fs.make_folder(path);
  }
  // A name already taken is a success when it is a folder, or a link whose target can be listed;
  // anything else there is a failure.
  if (rc == os::kNameTaken) {
    // A link to a folder is taken as the folder it names.
    std::vector<std::string> names;
    const std::optional<os::FileInfo> there = look(fs, path);
    if (there && (there->kind == os::FileKind::Folder ||
                  (there->kind == os::FileKind::Link && fs.list_folder(path, names) == 0))) {
      return;
    }
    throw Failure(os::kBadFileName, path);
  }
  if (rc) throw Failure(rc, path);
}

FileSum copy_file(os::FileLayer& fs, const std::string& from, const std::string& to) {
  Open in(fs, from, os::OpenMode::ReadOnly);
  Open out(fs, to, os::OpenMode::CreateNew);
  FileSum s;
  const int cloned = fs.clone(in.get(), out.get());
  if (cloned == 0) {
    // After a clone the sum is read from the new file, so it describes what the copy holds.
    s = sum_open(fs, out);
  } else {
    // Only kCannotShare falls back to copying bytes; another code ends the copy with a Failure.
    if (cloned != os::kCannotShare) out.check(cloned);
    Checksum c;
    s.bytes = read_through(fs, in, [&](std::string_view piece, std::int64_t at) {
      c.add(piece);
      out.check(fs.write_at(out.get(), at, piece.data(), piece.size()));
    });
    s.sum = c.value();
  }
  out.finish();
  return s;
}

FileSum link_or_copy(os::FileLayer& fs, const std::string& from, const std::string& to) {
  const int rc = fs.link(from, to);
  // Where no link can be made, a full copy takes its place, and the caller gets the sum either
  // way.
  if (rc == os::kCannotShare) return copy_file(fs, from, to);
  if (rc) throw Failure(rc, to);
  // The file being replaced may still have pages only in memory.
  Open kept(fs, to, os::OpenMode::ReadOnly);
  const FileSum s = sum_open(fs, kept);
  kept.finish();
  return s;
}

FileSum sum_of_file(os::FileLayer& fs, const std::string& path) {
  Open in(fs, path, os::OpenMode::ReadOnly);
  const FileSum s = sum_open(fs, in);
  // Nothing was written, so there is nothing to sync.
  in.finish(false);
  return s;
}

void write_new_file(os::FileLayer& fs, const std::string& path, std::string_view bytes) {
  Open out(fs, path, os::OpenMode::CreateNew);
  out.check(fs.write_at(out.get(), 0, bytes.data(), bytes.size()));
  out.finish();
}

void replace_small_file(os::FileLayer& fs, const std::string& path, std::string_view bytes) {
  const std::string temp = path + ".new";
  // A leftover under the temporary name is cleared first, because write_new_file opens its target
  // with CreateNew.
  remove_tree(fs, temp);
  try {
    write_new_file(fs, temp, bytes);
    // The rename comes after the new bytes are synced and closed, so path is never given a
    // half-written file.
    if (int rc = fs.rename(temp, path)) throw Failure(rc, path);
  } catch (...) {
    remove_tree(fs, temp);
    throw;
  }
}

std::string read_small_file(os::FileLayer& fs, const std::string& path) {
  Open in(fs, path, os::OpenMode::ReadOnly);
  std::string bytes;
  read_through(fs, in, [&](std::string_view piece, std::int64_t) { bytes.append(piece); });
  in.finish(false);
  return bytes;
}

void sync_folder(os::FileLayer& fs, const std::string& path) {
  if (int rc = fs.sync_dir(path)) throw Failure(rc, path);
}

std::vector<std::string> folder_names(os::FileLayer& fs, const std::string& path) {
  std::vector<std::string> names;
  if (int rc = fs.list_folder(path, names)) throw Failure(rc, path);
  return names;
}

// Failures are passed over, so the tree may still be there afterwards. A link is removed itself
// and its target is not entered; a folder's contents go before the folder.
void remove_tree(os::FileLayer& fs, const std::string& path) noexcept {
  const std::optional<os::FileInfo> there = look(fs, path);
  if (!there) return;
  if (there->kind != os::FileKind::Folder) {
    fs.remove(path);
    return;
  }
  std::vector<std::string> names;
  if (fs.list_folder(path, names) == 0) {
    for (const std::string& name : names) remove_tree(fs, path + "/" + name);
  }
  fs.remove_folder(path);
}

std::optional<os::FileInfo> look(os::FileLayer& fs, const std::string& path) {
  os::FileInfo info;
  // Every nonzero code gives nothing, so an empty result can also mean that the look failed.
  if (fs.look(path, info) != 0) return std::nullopt;
  return info;
}

bool exists(os::FileLayer& fs, const std::string& path) {
  os::FileId id;
  return fs.identity(path, id) == 0;
}

}  // namespace backup

#include "backup/backup_files.h"

#include <cstdio>
#include <cstring>

namespace backup {
namespace {

// A file open through the layer, closed on every road.
class Open {
 public:
  Open(os::FileLayer& fs, const std::string& path, os::OpenMode mode) : fs_(fs), path_(path) {
    if (int rc = fs_.open(path, mode, handle_)) throw Failure(rc, path);
  }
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
    if (got == 0) return at;
    use(std::string_view(piece.data(), got), at);
    at += static_cast<std::int64_t>(got);
  }
}

FileSum sum_open(os::FileLayer& fs, const Open& in) {
  FileSum s;
  s.bytes = read_through(fs, in, [&](std::string_view piece, std::int64_t) { s.sum = checksum(s.sum, piece); });
  return s;
}

}  // namespace

std::uint64_t checksum(std::uint64_t sum, std::string_view bytes) {
  // FNV-1a over eight bytes at a time, mixed after each: quick over a data file of
  // hundreds of megabytes, and any change of a byte or of the length shows.
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  if (sum == 0) sum = 0xcbf29ce484222325ull;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    sum = (sum ^ w) * kPrime;
    sum ^= sum >> 29;
  }
  for (; i < bytes.size(); ++i) sum = (sum ^ static_cast<unsigned char>(bytes[i])) * kPrime;
  return sum;
}

std::string sum_text(std::uint64_t sum) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
  return hex;
}

void make_folders(os::FileLayer& fs, const std::string& path) {
  if (path.empty()) throw Failure(os::kFileNotFound, path);
  int rc = fs.make_folder(path);
  if (rc == os::kFileNotFound) {
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) make_folders(fs, path.substr(0, slash));
    rc = fs.make_folder(path);
  }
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
    s = sum_open(fs, out);
  } else {
    if (cloned != os::kCannotShare) out.check(cloned);
    s.bytes = read_through(fs, in, [&](std::string_view piece, std::int64_t at) {
      s.sum = checksum(s.sum, piece);
      out.check(fs.write_at(out.get(), at, piece.data(), piece.size()));
    });
  }
  out.finish();
  return s;
}

FileSum link_or_copy(os::FileLayer& fs, const std::string& from, const std::string& to) {
  const int rc = fs.link(from, to);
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
  remove_tree(fs, temp);
  try {
    write_new_file(fs, temp, bytes);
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
  if (fs.look(path, info) != 0) return std::nullopt;
  return info;
}

bool exists(os::FileLayer& fs, const std::string& path) {
  os::FileId id;
  return fs.identity(path, id) == 0;
}

}  // namespace backup

/*
 * Keeps files as memfd descriptors behind two maps: one leads from a resolved name to a node, the
 * other from a handle to the node it was opened on. Both hold shared pointers, so renaming or
 * removing a name leaves open handles working on the same bytes. Calls that take a handle answer
 * kFileNotOpen when it is not in the map. Growth through a handle is measured against the capacity
 * over all nodes before any byte changes.
 */
#include "memory_file_layer.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include "os/io_result.h"
#include "os/mapping.h"

namespace fuzzing {

// When this throws, the destructor does not run, so close is never given the negative descriptor.
MemoryFileLayer::Node::Node() : fd(::memfd_create("mogura-fuzz", MFD_CLOEXEC)) {
  if (fd < 0) throw std::runtime_error("memfd_create failed");
}

MemoryFileLayer::Node::~Node() { ::close(fd); }

std::int64_t MemoryFileLayer::Node::size() const {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

// Only a missing leading slash is mended: "a.dat" becomes "/mem/a.dat". Dots and doubled slashes
// stay, so two spellings of one path are two names.
std::string MemoryFileLayer::key(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return "/mem/" + path;
}

// Nodes are counted by address, so a 10-byte file with two links adds 10, not 20.
std::size_t MemoryFileLayer::used() const {
  std::set<const Node*> seen;
  std::size_t total = 0;
  for (const auto& [name, node] : files_) {
    if (seen.insert(node.get()).second) total += static_cast<std::size_t>(node->size());
  }
  // A file whose name is gone still takes room while a handle holds it.
  for (const auto& [h, o] : open_) {
    if (seen.insert(o.node.get()).second) total += static_cast<std::size_t>(o.node->size());
  }
  return total;
}

// Builds a fresh node and names it only once all bytes are in, so a throw leaves the old file in
// place, and handles already open keep the old contents. The capacity is not consulted here.
void MemoryFileLayer::put(const std::string& name, std::string bytes) {
  auto node = std::make_shared<Node>();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::pwrite(node->fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (w <= 0) throw std::runtime_error("writing a memory file failed");
    done += static_cast<std::size_t>(w);
  }
  files_[key(name)] = std::move(node);
}

std::optional<std::string> MemoryFileLayer::get(const std::string& name) const {
  auto it = files_.find(key(name));
  if (it == files_.end()) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(it->second->size()), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t r = ::pread(it->second->fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  bytes.resize(done);
  return bytes;
}

int MemoryFileLayer::open(const std::string& path, os::OpenMode mode, int& handle) {
  if (path.empty()) return os::kFileNotFound;
  const std::string k = key(path);
  if (k == "/mem" || k == "/mem/" || k.back() == '/') return os::kBadFileName;
  auto it = files_.find(k);
  std::shared_ptr<Node> node;
  if (mode == os::OpenMode::CreateNew && it != files_.end()) return os::kNameTaken;
  // A missing OwnFile is made like a new file; an existing one skips the creating branch below and
  // so keeps its contents.
  if (mode == os::OpenMode::OwnFile && it == files_.end()) mode = os::OpenMode::CreateNew;
  if (mode == os::OpenMode::Create || mode == os::OpenMode::CreateNew) {
    if (it == files_.end()) {
      node = std::make_shared<Node>();
      files_[k] = node;
    } else {
      node = it->second;
      // The node is emptied in place, so other handles and links to it see the file become empty
      // too.
      if (::ftruncate(node->fd, 0) != 0) return os::io_code_from_errno(errno);
    }
  } else {
    if (it == files_.end()) return os::kFileNotFound;
    node = it->second;
  }
  // Numbers only go up, so a closed handle is not mistaken for a later one.
  handle = next_handle_++;
  open_[handle] = Open{node, mode != os::OpenMode::ReadOnly};
  return 0;
}

int MemoryFileLayer::read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) {
  got = 0;
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  if (offset < 0) return os::kBadFileName;
  auto* p = static_cast<char*>(buf);
  // Reads on until n bytes are in or the file ends. Reaching the end is no error: the result is 0
  // and got is less than n.
  while (got < n) {
    const ssize_t r = ::pread(it->second.node->fd, p + got, n - got, offset + static_cast<std::int64_t>(got));
    if (r < 0) return os::io_code_from_errno(errno);
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int MemoryFileLayer::write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) {
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  if (!it->second.writable) return os::kAccessDenied;
  if (offset < 0) return os::kBadFileName;
  const Node& node = *it->second.node;
  const auto had = static_cast<std::size_t>(node.size());
  const std::size_t end = static_cast<std::size_t>(offset) + n;
  // Only growth counts. With capacity 100, 90 used and a 20-byte file, 10 bytes at offset 15 end
  // at 25 and add 5, which fits; at offset 30 they end at 40, add 20 and are refused before
  // anything is written.
  if (end > had && used() + (end - had) > capacity_) {
    capacity_hit_ = true;
    return os::kDiskFull;
  }
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::pwrite(node.fd, p + done, n - done, offset + static_cast<std::int64_t>(done));
    if (w < 0) return os::io_code_from_errno(errno);
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

int MemoryFileLayer::truncate(int handle, std::int64_t bytes) {
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  if (!it->second.writable) return os::kAccessDenied;
  if (bytes < 0) return os::kBadFileName;
  const Node& node = *it->second.node;
  const auto had = static_cast<std::size_t>(node.size());
  // Growth is counted as in write_at; shrinking to any size passes even when the files are at
  // capacity.
  if (static_cast<std::size_t>(bytes) > had && used() + (static_cast<std::size_t>(bytes) - had) > capacity_) {
    capacity_hit_ = true;
    return os::kDiskFull;
  }
  return ::ftruncate(node.fd, bytes) == 0 ? 0 : os::io_code_from_errno(errno);
}

int MemoryFileLayer::size(int handle, std::int64_t& bytes) {
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  bytes = it->second.node->size();
  return 0;
}

int MemoryFileLayer::sync(int handle) { return open_.count(handle) ? 0 : os::kFileNotOpen; }

int MemoryFileLayer::close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  // The lock goes with the handle that took it; closing another handle on the same file leaves it
  // held.
  if (it->second.node->lock_holder == handle) it->second.node->lock_holder = -1;
  open_.erase(it);
  return 0;
}

int MemoryFileLayer::lock(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  Node& n = *it->second.node;
  // The holder is kept in the node, so two names of one file share one lock. Locking again through
  // the same handle succeeds.
  if (n.lock_holder >= 0 && n.lock_holder != handle) return os::kAccessDenied;
  n.lock_holder = handle;
  return 0;
}

int MemoryFileLayer::identity(const std::string& path, os::FileId& id) {
  auto it = files_.find(key(path));
  if (it == files_.end()) return os::kFileNotFound;
  // The node's address serves as the file's number: links to one file compare equal, and a rename
  // keeps it. It is unique only while the node lives.
  id = os::FileId{1, reinterpret_cast<std::uintptr_t>(it->second.get())};
  return 0;
}

int MemoryFileLayer::identity(int handle, os::FileId& id) {
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  id = os::FileId{1, reinterpret_cast<std::uintptr_t>(it->second.node.get())};
  return 0;
}

namespace {

int status_of(int fd, os::FileId id, os::FileStatus& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os::io_code_from_errno(errno);
  out.id = id;
  out.size = st.st_size;
  out.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  out.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  out.change_time_kept = true;
  return 0;
}

}  // namespace

int MemoryFileLayer::status(const std::string& path, os::FileStatus& out) {
  auto it = files_.find(key(path));
  if (it == files_.end()) return os::kFileNotFound;
  return status_of(it->second->fd, os::FileId{1, reinterpret_cast<std::uintptr_t>(it->second.get())}, out);
}

int MemoryFileLayer::status(int handle, os::FileStatus& out) {
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  return status_of(it->second.node->fd, os::FileId{1, reinterpret_cast<std::uintptr_t>(it->second.node.get())}, out);
}

int MemoryFileLayer::rename(const std::string& from, const std::string& to) {
  auto it = files_.find(key(from));
  if (it == files_.end()) return os::kFileNotFound;
  std::shared_ptr<Node> node = it->second;
  // The node is held in a local before its name is erased, since that may be the last reference.
  // Erasing first also lets a file be renamed to its own name without being lost.
  files_.erase(it);
  files_[key(to)] = std::move(node);
  return 0;
}

int MemoryFileLayer::remove(const std::string& path) {
  return files_.erase(key(path)) ? 0 : os::kFileNotFound;
}

int MemoryFileLayer::sync_dir(const std::string&) { return 0; }

int MemoryFileLayer::make_folder(const std::string& path) {
  const std::string k = key(path);
  if (files_.count(k) || is_folder(k)) return os::kNameTaken;
  const std::size_t slash = k.find_last_of('/');
  // The parent must already exist: "a/b" becomes "/mem/a/b" and needs "/mem/a".
  if (slash == std::string::npos || !is_folder(k.substr(0, slash))) return os::kFileNotFound;
  folders_.insert(k);
  return 0;
}

int MemoryFileLayer::remove_folder(const std::string& path) {
  const std::string k = key(path);
  // The root /mem is not in this set, so it cannot be removed.
  if (!folders_.count(k)) return os::kFileNotFound;
  std::vector<std::string> names;
  list_folder(path, names);
  if (!names.empty()) return os::kNameTaken;
  folders_.erase(k);
  return 0;
}

int MemoryFileLayer::list_folder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  const std::string k = key(path);
  if (!is_folder(k)) return files_.count(k) ? os::kBadFileName : os::kFileNotFound;
  const std::string prefix = k + "/";
  auto add = [&](const std::string& name) {
    // Only direct children pass: listing /mem gives "a.dat" for "/mem/a.dat" but skips
    // "/mem/sub/b", which has a further slash.
    if (name.compare(0, prefix.size(), prefix) == 0 && name.find('/', prefix.size()) == std::string::npos) {
      names.push_back(name.substr(prefix.size()));
    }
  };
  for (const auto& [name, node] : files_) add(name);
  for (const std::string& name : folders_) add(name);
  return 0;
}

int MemoryFileLayer::look(const std::string& path, os::FileInfo& info) {
  const std::string k = key(path);
  if (is_folder(k)) {
    // Folders have no node, so all share the number 0, which no file's address can equal.
    info = os::FileInfo{os::FileKind::Folder, 0, 0, os::FileId{1, 0}};
    return 0;
  }
  auto it = files_.find(k);
  if (it == files_.end()) return os::kFileNotFound;
  info = os::FileInfo{os::FileKind::Regular, it->second->size(), 0,
                      os::FileId{1, reinterpret_cast<std::uintptr_t>(it->second.get())}};
  return 0;
}

int MemoryFileLayer::link(const std::string& from, const std::string& to) {
  auto it = files_.find(key(from));
  if (it == files_.end()) return os::kFileNotFound;
  const std::string k = key(to);
  if (files_.count(k) || is_folder(k)) return os::kNameTaken;
  // Both names now share one node, so a write through either shows in both.
  files_[k] = it->second;
  return 0;
}

int MemoryFileLayer::map(int handle, std::int64_t bytes, std::shared_ptr<const os::Mapping>& out) {
  out.reset();
  auto it = open_.find(handle);
  if (it == open_.end()) return os::kFileNotOpen;
  return os::map_file_pages(it->second.node->fd, bytes, out);
}

}  // namespace fuzzing

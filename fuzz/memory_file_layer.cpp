#include "memory_file_layer.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "store/io_result.h"

namespace fuzzing {

std::string MemoryFileLayer::key(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return "/mem/" + path;
}

std::size_t MemoryFileLayer::used() const {
  std::set<const Node*> seen;
  std::size_t total = 0;
  for (const auto& [name, node] : files_) {
    if (seen.insert(node.get()).second) total += node->bytes.size();
  }
  for (const auto& [h, o] : open_) {
    if (seen.insert(o.node.get()).second) total += o.node->bytes.size();
  }
  return total;
}

void MemoryFileLayer::put(const std::string& name, std::string bytes) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  files_[key(name)] = std::move(node);
}

const std::string* MemoryFileLayer::get(const std::string& name) const {
  auto it = files_.find(key(name));
  return it == files_.end() ? nullptr : &it->second->bytes;
}

int MemoryFileLayer::open(const std::string& path, store::OpenMode mode, int& handle) {
  if (path.empty()) return store::kFileNotFound;
  const std::string k = key(path);
  if (k == "/mem" || k == "/mem/" || k.back() == '/') return store::kBadFileName;
  auto it = files_.find(k);
  std::shared_ptr<Node> node;
  if (mode == store::OpenMode::Create) {
    if (it == files_.end()) {
      node = std::make_shared<Node>();
      files_[k] = node;
    } else {
      node = it->second;
      node->bytes.clear();
    }
  } else {
    if (it == files_.end()) return store::kFileNotFound;
    node = it->second;
  }
  handle = next_handle_++;
  open_[handle] = Open{node, mode != store::OpenMode::ReadOnly};
  return 0;
}

int MemoryFileLayer::read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) {
  got = 0;
  auto it = open_.find(handle);
  if (it == open_.end()) return store::kFileNotOpen;
  const std::string& b = it->second.node->bytes;
  if (offset < 0) return store::kBadFileName;
  if (static_cast<std::uint64_t>(offset) >= b.size()) return 0;
  got = std::min(n, b.size() - static_cast<std::size_t>(offset));
  std::memcpy(buf, b.data() + offset, got);
  return 0;
}

int MemoryFileLayer::write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) {
  auto it = open_.find(handle);
  if (it == open_.end()) return store::kFileNotOpen;
  if (!it->second.writable) return store::kAccessDenied;
  if (offset < 0) return store::kBadFileName;
  std::string& b = it->second.node->bytes;
  const std::size_t end = static_cast<std::size_t>(offset) + n;
  if (end > b.size()) {
    if (used() + (end - b.size()) > capacity_) {
      capacity_hit_ = true;
      return store::kDiskFull;
    }
    b.resize(end, '\0');
  }
  std::memcpy(b.data() + offset, buf, n);
  return 0;
}

int MemoryFileLayer::truncate(int handle, std::int64_t bytes) {
  auto it = open_.find(handle);
  if (it == open_.end()) return store::kFileNotOpen;
  if (!it->second.writable) return store::kAccessDenied;
  if (bytes < 0) return store::kBadFileName;
  std::string& b = it->second.node->bytes;
  if (static_cast<std::size_t>(bytes) > b.size() && used() + (static_cast<std::size_t>(bytes) - b.size()) > capacity_) {
    return store::kDiskFull;
  }
  b.resize(static_cast<std::size_t>(bytes), '\0');
  return 0;
}

int MemoryFileLayer::size(int handle, std::int64_t& bytes) {
  auto it = open_.find(handle);
  if (it == open_.end()) return store::kFileNotOpen;
  bytes = static_cast<std::int64_t>(it->second.node->bytes.size());
  return 0;
}

int MemoryFileLayer::sync(int handle) { return open_.count(handle) ? 0 : store::kFileNotOpen; }

int MemoryFileLayer::close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return store::kFileNotOpen;
  if (it->second.node->lock_holder == handle) it->second.node->lock_holder = -1;
  open_.erase(it);
  return 0;
}

int MemoryFileLayer::lock(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return store::kFileNotOpen;
  Node& n = *it->second.node;
  if (n.lock_holder >= 0 && n.lock_holder != handle) return store::kAccessDenied;
  n.lock_holder = handle;
  return 0;
}

int MemoryFileLayer::identity(const std::string& path, store::FileId& id) {
  auto it = files_.find(key(path));
  if (it == files_.end()) return store::kFileNotFound;
  id = store::FileId{1, reinterpret_cast<std::uintptr_t>(it->second.get())};
  return 0;
}

int MemoryFileLayer::identity(int handle, store::FileId& id) {
  auto it = open_.find(handle);
  if (it == open_.end()) return store::kFileNotOpen;
  id = store::FileId{1, reinterpret_cast<std::uintptr_t>(it->second.node.get())};
  return 0;
}

int MemoryFileLayer::rename(const std::string& from, const std::string& to) {
  auto it = files_.find(key(from));
  if (it == files_.end()) return store::kFileNotFound;
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[key(to)] = std::move(node);
  return 0;
}

int MemoryFileLayer::remove(const std::string& path) {
  return files_.erase(key(path)) ? 0 : store::kFileNotFound;
}

int MemoryFileLayer::sync_dir(const std::string&) { return 0; }

}  // namespace fuzzing

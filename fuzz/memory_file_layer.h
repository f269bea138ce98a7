// A file layer held in memory, for the fuzz targets: thousands of runs a second with
// no disk in the way. Names are resolved against the folder /mem; a file's contents
// live as long as a name or a handle refers to them, as on a real file system. Each
// file is a memory file of the system's own (memfd), mapped as a file on disk is
// mapped, so that the targets read records the way the program does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "os/file_layer.h"

namespace fuzzing {

class MemoryFileLayer : public os::FileLayer {
 public:
  // Writes that would grow the files past this many bytes in all fail as a full disk,
  // and are remembered, so that a run can tell a copy that never stops.
  explicit MemoryFileLayer(std::size_t capacity = 32u << 20) : capacity_(capacity) {}

  void put(const std::string& name, std::string bytes);
  // The contents of `name`, or nothing when there is no such file.
  std::optional<std::string> get(const std::string& name) const;
  bool capacity_hit() const { return capacity_hit_; }

  int open(const std::string& path, os::OpenMode mode, int& handle) override;
  int read_at(int handle, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) override;
  int write_at(int handle, std::int64_t offset, const void* buf, std::size_t n) override;
  int size(int handle, std::int64_t& bytes) override;
  int truncate(int handle, std::int64_t bytes) override;
  int sync(int handle) override;
  int close(int handle) override;
  int lock(int handle) override;
  int identity(const std::string& path, os::FileId& id) override;
  int identity(int handle, os::FileId& id) override;
  int status(const std::string& path, os::FileStatus& out) override;
  int status(int handle, os::FileStatus& out) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int sync_dir(const std::string& dir) override;
  std::string current_dir() override { return "/mem"; }
  int map(int handle, std::int64_t bytes, std::shared_ptr<const os::Mapping>& out) override;
  // Folders other than /mem are names of their own, holding the names below them.
  int make_folder(const std::string& path) override;
  int remove_folder(const std::string& path) override;
  int list_folder(const std::string& path, std::vector<std::string>& names) override;
  int look(const std::string& path, os::FileInfo& info) override;
  int link(const std::string& from, const std::string& to) override;

 private:
  struct Node {
    Node();
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    std::int64_t size() const;
    int fd;                // the memory file
    int lock_holder = -1;  // handle holding the lock
  };
  struct Open {
    std::shared_ptr<Node> node;
    bool writable;
  };
  static std::string key(const std::string& path);
  std::size_t used() const;

  bool is_folder(const std::string& k) const { return k == "/mem" || folders_.count(k) > 0; }

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> folders_;
  std::map<int, Open> open_;
  int next_handle_ = 3;
  std::size_t capacity_;
  bool capacity_hit_ = false;
};

}  // namespace fuzzing

// Helpers of the fault tests: data files built from cards, the cards a file holds, the
// command-line tool run as a program, and a file layer that remembers open handles so
// that a run abandoned by an injected fault leaks none of them.
#pragma once

#include "support/run_tool.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "os/file_layer.h"
#include "store/quiz_record.h"
#include "support/sanitized.h"


namespace faults_test {

// A card of class `cls` (attribute 1) with the given subject and body.
store::QuizRecord card(int cls, const std::string& subject, const std::string& body);

// A compact data file: header, the cards in chain order, end marker.
std::string data_file_bytes(const std::vector<store::QuizRecord>& cards);

// `classes` classes of `per_class` cards each; every card's subject and body name it.
std::vector<store::QuizRecord> sample_cards(int classes, int per_class);

// The cards (kind 2) of a data file as "subject|body" texts, with their counts: in file
// order, or along the chain (bounded by the file's length, stopping at a link outside it).
std::multiset<std::string> physical_cards(const std::string& bytes);
std::multiset<std::string> chain_cards(const std::string& bytes);

// Multiset difference and intersection.
std::multiset<std::string> minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b);
std::multiset<std::string> common(const std::multiset<std::string>& a, const std::multiset<std::string>& b);

using Run = testing_support::ToolRun;
// Runs the command-line tool with `args` in the working folder.
Run mogura(const std::string& args);
// Starts the tool with `args` in the working folder, its standard error into `err`
// (its standard output into /dev/null), without waiting for it; wait_tool waits and
// answers the wait status.
pid_t start_tool(const std::vector<std::string>& args, const std::string& err = "/dev/null");
// The child's part of start_tool: its output sent where start_tool sends it, then the tool.
[[noreturn]] void exec_tool(const std::vector<std::string>& args, const std::string& err);
int wait_tool(pid_t pid);
void sleep_us(long us);

// Passes every call on, and keeps the handles opened through it; close_leftovers()
// closes those a run left open.
class TrackingLayer : public os::FileLayer {
 public:
  explicit TrackingLayer(os::FileLayer& inner) : inner_(inner) {}
  ~TrackingLayer() override { close_leftovers(); }
  void close_leftovers();
  std::size_t open_handles() const { return open_.size(); }

  int open(const std::string& path, os::OpenMode mode, int& handle) override;
  int read_at(int h, std::int64_t offset, void* buf, std::size_t n, std::size_t& got) override {
    return inner_.read_at(h, offset, buf, n, got);
  }
  int write_at(int h, std::int64_t offset, const void* buf, std::size_t n) override {
    return inner_.write_at(h, offset, buf, n);
  }
  int size(int h, std::int64_t& bytes) override { return inner_.size(h, bytes); }
  int reserve(int h, std::int64_t offset, std::int64_t n) override { return inner_.reserve(h, offset, n); }
  int truncate(int h, std::int64_t bytes) override { return inner_.truncate(h, bytes); }
  int take_mode(int h, const std::string& from) override { return inner_.take_mode(h, from); }
  int sync(int h) override { return inner_.sync(h); }
  int close(int h) override;
  int lock(int h) override { return inner_.lock(h); }
  int size_of(const std::string& path, std::int64_t& bytes) override { return inner_.size_of(path, bytes); }
  int lock_shared(int h) override { return inner_.lock_shared(h); }
  int identity(const std::string& path, os::FileId& id) override { return inner_.identity(path, id); }
  int name_count(const std::string& path, std::uint64_t& names) override { return inner_.name_count(path, names); }
  int identity(int h, os::FileId& id) override { return inner_.identity(h, id); }
  int status(const std::string& path, os::FileStatus& out) override { return inner_.status(path, out); }
  int status(int h, os::FileStatus& out) override { return inner_.status(h, out); }
  int rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
  int remove(const std::string& path) override { return inner_.remove(path); }
  int sync_dir(const std::string& dir) override { return inner_.sync_dir(dir); }
  std::string current_dir() override { return inner_.current_dir(); }
  int make_folder(const std::string& path) override { return inner_.make_folder(path); }
  int remove_folder(const std::string& path) override { return inner_.remove_folder(path); }
  int list_folder(const std::string& path, std::vector<std::string>& names) override {
    return inner_.list_folder(path, names);
  }
  int look(const std::string& path, os::FileInfo& info) override { return inner_.look(path, info); }
  int link(const std::string& from, const std::string& to) override { return inner_.link(from, to); }
  int clone(int from, int to) override { return inner_.clone(from, to); }
  int real_path(const std::string& path, std::string& real) override { return inner_.real_path(path, real); }
  int map(int h, std::int64_t bytes, std::shared_ptr<const os::Mapping>& out) override {
    return inner_.map(h, bytes, out);
  }
  int check_read(int h, const os::Mapping& map, std::int64_t expected) override {
    return inner_.check_read(h, map, expected);
  }

 private:
  os::FileLayer& inner_;
  std::set<int> open_;
};

}  // namespace faults_test

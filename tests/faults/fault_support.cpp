/*
 * Builds data files in memory as strings of fixed-size records, reads such strings back for
 * comparison, and starts the command-line tool as a child process. Cards go through
 * data_file_bytes into bytes; physical_cards and chain_cards turn bytes back into multisets of
 * texts, which minus and common compare. start_tool forks and its child goes into exec_tool, while
 * the parent later passes the pid to wait_tool.
 */
#include "faults/fault_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "support/work_dir.h"

namespace faults_test {

store::QuizRecord card(int cls, const std::string& subject, const std::string& body) {
  store::QuizRecord r;
  r.blank_texts();
  r.kind = store::kCard;
  // The last digit is the attribute and the digits before it the class: class 3 gives 31.
  r.code = static_cast<std::int16_t>(cls * 10 + 1);
  r.subject.assign(subject);
  r.body.assign(body);
  return r;
}

std::string data_file_bytes(const std::vector<store::QuizRecord>& cards) {
  std::vector<store::QuizRecord> all;
  store::QuizRecord h;
  h.blank_texts();
  h.kind = store::kHeader;
  all.push_back(h);
  all.insert(all.end(), cards.begin(), cards.end());
  store::QuizRecord e;
  e.blank_texts();
  e.kind = store::kEndMarker;
  all.push_back(e);
  std::string out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Each record links to the index after its own. With nine cards the end marker is record 10
    // and links to 11, past the file, so a walk must stop at its kind.
    all[i].spare_link = all[i].next = static_cast<std::int32_t>(i + 1);
    const store::QuizRecord::Bytes b = all[i].encoded();
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

std::vector<store::QuizRecord> sample_cards(int classes, int per_class) {
  std::vector<store::QuizRecord> cards;
  for (int c = 1; c <= classes; ++c) {
    for (int i = 1; i <= per_class; ++i) {
      const std::string name = "c" + std::to_string(c) + "n" + std::to_string(i);
      cards.push_back(card(c, "subject " + name, "body " + name));
    }
  }
  return cards;
}

namespace {

store::QuizRecord record_at(const std::string& bytes, std::size_t n) {
  return store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + n * store::kRecordSize);
}

std::string card_text(const store::QuizRecord& r) { return r.subject.str() + "|" + r.body.str(); }

}  // namespace

std::multiset<std::string> physical_cards(const std::string& bytes) {
  std::multiset<std::string> out;
  const std::size_t total = bytes.size() / store::kRecordSize;
  for (std::size_t n = 0; n < total; ++n) {
    const store::QuizRecord r = record_at(bytes, n);
    if (r.kind == store::kCard) out.insert(card_text(r));
  }
  return out;
}

std::multiset<std::string> chain_cards(const std::string& bytes) {
  std::multiset<std::string> out;
  const std::int64_t total = static_cast<std::int64_t>(bytes.size() / store::kRecordSize);
  std::int64_t r = 0;
  // Counting steps ends the walk when links form a loop; cards inside the loop can then be counted
  // more than once.
  for (std::int64_t steps = 0; steps < total && r >= 0 && r < total; ++steps) {
    const store::QuizRecord rec = record_at(bytes, static_cast<std::size_t>(r));
    if (rec.kind == store::kCard) out.insert(card_text(rec));
    if (rec.kind == store::kEndMarker || r == total - 1) break;
    r = rec.next;
  }
  return out;
}

std::multiset<std::string> minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  std::multiset<std::string> out = a;
  for (const std::string& s : b) {
    auto it = out.find(s);
    // Erasing by iterator takes out one copy, where erasing by value would take all equal ones:
    // {x, x} minus {x} leaves {x}.
    if (it != out.end()) out.erase(it);
  }
  return out;
}

std::multiset<std::string> common(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  // For a = {x, x, y} and b = {x}, the inner difference is {x, y} and the outer one {x}.
  return minus(a, minus(a, b));
}

Run mogura(const std::string& args) { return testing_support::run_tool(MOGURA_EXE, args); }

void sleep_us(long us) {
  timespec t{us / 1000000, (us % 1000000) * 1000};
  nanosleep(&t, nullptr);
}

void exec_tool(const std::vector<std::string>& args, const std::string& err) {
  const int null = open("/dev/null", O_WRONLY);
  const int to = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(null, 1);
  dup2(to >= 0 ? to : null, 2);
  std::vector<char*> argv{const_cast<char*>("mogura")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(MOGURA_EXE, argv.data());
  // Reached only if execv fails. _exit leaves alone the stdio buffers and exit handlers copied
  // from the parent at fork.
  _exit(127);
}

pid_t start_tool(const std::vector<std::string>& args, const std::string& err) {
  const pid_t pid = fork();
  if (pid == 0) exec_tool(args, err);
  return pid;
}

int wait_tool(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void TrackingLayer::close_leftovers() {
  // Goes to the inner layer directly, since this class's own close would erase from the set being
  // iterated.
  for (int h : open_) inner_.close(h);
  open_.clear();
}

int TrackingLayer::open(const std::string& path, os::OpenMode mode, int& handle) {
  const int rc = inner_.open(path, mode, handle);
  if (rc == 0) open_.insert(handle);
  return rc;
}

int TrackingLayer::close(int h) {
  const int rc = inner_.close(h);
  // A handle whose close failed stays in the set, so close_leftovers tries it again.
  if (rc == 0) open_.erase(h);
  return rc;
}

}  // namespace faults_test

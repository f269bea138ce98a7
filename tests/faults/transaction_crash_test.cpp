// Every writing command of the real tool, and every edit of the desktop program (its
// forms, driven by a program of their own without Qt), killed just before each of its
// file-changing calls, and cut off by a power loss between its syncs: after the next program opens the
// folder, QA.QAF and the definition files are byte for byte the state before the command
// or the state after it, never anything else; the next command works; no temporary file
// or journal is left once it has run.
//
// The calls are counted (and traced) by a library loaded into the tool. A power loss is
// built from the trace: every call up to a point, and of the writes since a file's last
// sync, each 4 KiB page holding a prefix of those that touched it (a record across a page
// boundary torn), the file's size another prefix. Names (made, renamed, removed) reach the
// disk in the order they were changed, as a journaling file system keeps them.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "faults/fault_support.h"
#include "support/index_waits.h"
#include "support/sanitized.h"
#include "support/work_dir.h"

namespace {

namespace fsys = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

using Folder = std::map<std::string, std::string>;  // name -> bytes

const char* const kWatched[] = {"QA.QAF", "QA.CTL", "QA_fld1.CTL", "QA_fld2.CTL", "QA_fld3.CTL", "QA_fld4.CTL"};

Folder watched_files(const std::string& dir) {
  Folder f;
  for (const char* name : kWatched) {
    const std::string p = dir + "/" + name;
    if (testing_support::file_exists(p)) f[name] = read_file(p);
  }
  return f;
}

// What is in `dir` beside the files of the folder: temporaries and journals.
std::vector<std::string> strays(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fsys::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".tmp") || name.ends_with(".journal")) out.push_back(name);
  }
  return out;
}

void put_folder(const std::string& dir, const Folder& f) {
  fsys::remove_all(dir);
  fsys::create_directories(dir);
  for (const auto& [name, bytes] : f) write_file(dir + "/" + name, bytes);
}

struct Env {
  std::string kill_at{}, count_to{}, trace_to{};
  bool with_index = false;  // the tool with its search index, as users run it
  std::string out_to{};     // its standard output, else nowhere
};

// Who makes a change: the tool, or the desktop program's forms.
enum class Maker { Mogura, Window };

// A run of `maker` with `args` in `dir` (or, where `cwd` is given, there, the folder
// reached by a name in `args`); answers the wait status.
int run_in(const std::string& dir, const std::vector<std::string>& args, const Env& env = {},
           Maker maker = Maker::Mogura, const std::string& cwd = {}) {
  const std::string home = fsys::absolute(dir + ".home").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir((cwd.empty() ? dir : cwd).c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    const int out = env.out_to.empty() ? null : open(env.out_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(null, 2);
    // Backups and the index of each run stay beside it.
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("LD_PRELOAD", MOGURA_FILE_CALLS, 1);
    if (!env.kill_at.empty()) setenv("MOGURA_KILL_AT", env.kill_at.c_str(), 1);
    if (!env.count_to.empty()) setenv("MOGURA_COUNT_TO", env.count_to.c_str(), 1);
    if (!env.trace_to.empty()) setenv("MOGURA_TRACE_TO", env.trace_to.c_str(), 1);
    // Without the search index, whose maker runs behind the command: the calls then come
    // in the same order every run. (The forms' program has no maker beside it.)
    const bool tool = maker == Maker::Mogura;
    std::vector<char*> argv{const_cast<char*>(tool ? "mogura" : "mogura_forms_driver")};
    if (tool && !env.with_index) argv.push_back(const_cast<char*>("--no-index"));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tool ? MOGURA_EXE : MOGURA_FORMS_DRIVER, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool exited_0(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string class_list(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + ".class " + std::to_string(i) + "\r\n";
  return s;
}

// 300 cards in 6 classes with the definition files a first start writes, and a text to
// import.
Folder base_folder() {
  static const Folder base = [] {
    const std::string dir = fsys::absolute("base").string();
    // Every 37th card marked deleted, so that compaction has work to do.
    std::vector<store::QuizRecord> cards = faults_test::sample_cards(6, 50);
    for (std::size_t i = 5; i < cards.size(); i += 37) cards[i].kind = store::kDeleted;
    put_folder(dir, {{"QA.QAF", faults_test::data_file_bytes(cards)}, {"QA.CTL", class_list(6)}});
    // A writing command makes the definition files a first start writes (readers do not).
    EXPECT_TRUE(exited_0(run_in(dir, {"export", "--yes", "--no-index"})));
    Folder f = watched_files(dir);
    std::string csv;
    for (int i = 0; i < 40; ++i) csv += "2,2,1,note,a,imported " + std::to_string(i) + ",body\r\n";
    f["in.csv"] = csv;
    return f;
  }();
  return base;
}

struct Scenario {
  const char* name;
  std::vector<std::string> args;
  bool after_compact = false;  // a backup is made first (by a compaction), for restore
  Maker maker = Maker::Mogura;
  // The window started in another folder, which Opens the data file through a link to its
  // folder (the last argument, as the file dialog gives it).
  bool from_elsewhere = false;
  // An Add or Insert of the window, whose entry dialog is judged as one change only where
  // nothing is written before its OK.
  bool entry_dialog = false;
};

void PrintTo(const Scenario& sc, std::ostream* out) { *out << sc.name; }

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> all = {
      {"add", {"add", "--class", "3", "--subject", "new card"}},
      {"insert", {"insert", "2", "--class", "3", "--subject", "inserted"}},
      {"modify", {"modify", "3", "--class", "2", "--subject", "changed"}},
      {"modify_set_class", {"modify", "2", "--class", "2", "--set-class", "5"}},
      {"delete", {"delete", "2", "4", "--class", "4"}},
      {"class_add", {"class", "add", "seventh"}},
      {"class_insert", {"class", "insert", "3", "inserted"}},
      {"class_delete", {"class", "delete", "2", "3"}},
      {"compact", {"compact"}},
      {"new", {"new", "--yes"}},
      {"import", {"import", "--yes", "in.csv"}},
      {"restore", {"restore", "1"}, true},
      {"window_add", {"add"}, false, Maker::Window, false, true},
      {"window_insert", {"insert"}, false, Maker::Window, false, true},
      {"window_modify", {"modify"}, false, Maker::Window},
      {"window_modify_set_class", {"modify_set_class"}, false, Maker::Window},
      {"window_delete_range", {"delete_range"}, false, Maker::Window},
      {"window_class_add", {"class_add"}, false, Maker::Window},
      {"window_class_insert", {"class_insert"}, false, Maker::Window},
      {"window_class_delete", {"class_delete"}, false, Maker::Window},
      {"window_import", {"import", "in.csv"}, false, Maker::Window},
      {"window_new", {"new"}, false, Maker::Window},
      {"window_open_elsewhere", {"open_class_insert", "QA.QAF"}, false, Maker::Window, true},
  };
  return all;
}

// A fresh run folder in the state before the scenario's command.
Folder prepare(const Scenario& sc, const std::string& dir) {
  fsys::remove_all(dir + ".home");
  put_folder(dir, base_folder());
  if (sc.after_compact) {
    // The compaction keeps the state before it as backup 1, which the restore brings back.
    EXPECT_TRUE(exited_0(run_in(dir, {"class", "delete", "5", "6"})));
  }
  return watched_files(dir);
}

struct Outcomes {
  Folder before, after;
  long calls = 0;
  bool skip = false;  // an Add or Insert that writes before its OK: two changes
};

// The scenario's run: its maker, its arguments with the file it names given by a full
// name (through the link, for one from elsewhere), where it starts.
int run_scenario(const Scenario& sc, const std::string& dir, const Env& env) {
  std::vector<std::string> args = sc.args;
  std::string cwd;
  if (sc.maker == Maker::Window && args.size() > 1) {
    std::string folder = dir;
    if (sc.from_elsewhere) {
      folder = dir + ".link";
      cwd = dir + ".home/start";
      fsys::create_directories(cwd);
      if (!fsys::is_symlink(folder)) fsys::create_directory_symlink(dir, folder);
    }
    args.back() = folder + "/" + args.back();
  }
  return run_in(dir, args, env, sc.maker, cwd);
}

// Whether the window's entry dialog writes before its OK: its blank card is then a change
// of its own, and a kill between it and the OK leaves it linked in.
bool entry_writes_before_ok(const std::string& dir) {
  const Folder before = prepare(Scenario{"add_closed", {}}, dir);
  run_in(dir, {"add_closed"}, {}, Maker::Window);
  return watched_files(dir) != before;
}

Outcomes outcomes_of(const Scenario& sc, const std::string& dir) {
  Outcomes o;
  if (sc.entry_dialog && entry_writes_before_ok(dir)) {
    o.skip = true;
    return o;
  }
  o.before = prepare(sc, dir);
  const std::string count = fsys::absolute(dir + ".count").string();
  EXPECT_TRUE(exited_0(run_scenario(sc, dir, Env{"", count, ""}))) << sc.name;
  o.after = watched_files(dir);
  o.calls = std::stol(read_file(count));
  EXPECT_NE(o.before, o.after) << sc.name << " changed nothing";
  return o;
}

// The folder `dir` after the next program has opened it: the old state or the new one,
// and a command after it works and leaves nothing stray. Empty when all is well.
std::string judge(const std::string& dir, const Outcomes& o) {
  // A reading command opens the folder first, as every program does.
  run_in(dir, {"count"});
  const Folder now = watched_files(dir);
  std::string wrong;
  if (now != o.before && now != o.after) {
    wrong += " neither the old state nor the new:";
    for (const char* name : kWatched) {
      const auto n = now.find(name), b = o.before.find(name), a = o.after.find(name);
      const bool is_b = (n == now.end()) == (b == o.before.end()) && (n == now.end() || n->second == b->second);
      const bool is_a = (n == now.end()) == (a == o.after.end()) && (n == now.end() || n->second == a->second);
      if (!is_b || !is_a) wrong += std::string(" ") + name + (is_b ? "=old" : is_a ? "=new" : "=other");
    }
  }
  if (!exited_0(run_in(dir, {"add", "--class", "2", "--subject", "next"}))) wrong += " the next add fails;";
  if (!exited_0(run_in(dir, {"check"}))) wrong += " the check after it fails;";
  for (const std::string& s : strays(dir)) wrong += " left " + s + ";";
  return wrong;
}

unsigned seed_of(const char* name) {
  unsigned s = 2463;
  for (const char* p = name; *p; ++p) s = s * 31 + static_cast<unsigned char>(*p);
  return s;
}

class TransactionCrash : public testing_support::InWorkDir, public testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
#ifdef MOGURA_SANITIZED
    GTEST_SKIP() << "a library loaded before the sanitizer's runtime is refused by it";
#endif
  }
};

// A copy of the folder `dir` as a user makes one (cp -a: other numbers for every file, the
// same times), beside it.
std::string copy_of(const std::string& dir) {
  const std::string copy = dir + ".copy";
  fsys::remove_all(copy);
  fsys::remove_all(copy + ".home");
  const std::string cmd = "cp -a '" + dir + "' '" + copy + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return copy;
}

// Kills just before each file-changing call; where the command makes many, a seeded
// sample of them, the first and the last always among them. The folder as the kill left
// it is judged, and so is a copy of it made before any program opened it again (its
// journal names other files than the copy's).
TEST_P(TransactionCrash, AKillBeforeAnyFileChangeLeavesTheOldStateOrTheNew) {
  const Scenario& sc = GetParam();
  const std::string dir = fsys::absolute("run").string();
  const Outcomes o = outcomes_of(sc, dir);
  if (o.skip) GTEST_SKIP() << "the entry dialog writes its blank card before OK";
  ASSERT_GT(o.calls, 0);
  constexpr long kMost = 40;
  std::vector<long> points;
  for (long k = 1; k <= o.calls; ++k) points.push_back(k);
  const unsigned seed = seed_of(sc.name);
  if (static_cast<long>(points.size()) > kMost) {
    std::mt19937 rng(seed);
    std::shuffle(points.begin() + 1, points.end() - 1, rng);
    points.resize(kMost - 1);
    points.push_back(o.calls);
  }
  int failures = 0;
  for (const long k : points) {
    prepare(sc, dir);
    const int status = run_scenario(sc, dir, Env{std::to_string(k), "", ""});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << sc.name << " call " << k << " was not reached";
    const std::string copy = copy_of(dir);
    std::string wrong = judge(dir, o);
    if (const std::string in_copy = judge(copy, o); !in_copy.empty()) wrong += " in a copy:" + in_copy;
    if (!wrong.empty() && ++failures <= 5) ADD_FAILURE() << sc.name << " killed before call " << k << " of " << o.calls << " (seed " << seed << "):" << wrong;
  }
  std::cerr << "[kill points] " << sc.name << ": " << points.size() << " of " << o.calls << " calls, " << failures
            << " wrong\n";
}

// One call of the trace the library writes.
struct Call {
  char what;
  std::string a, b;
  std::int64_t offset = 0, length = 0;
  std::string data;
};

std::vector<Call> read_trace(const std::string& bytes) {
  std::vector<Call> out;
  std::size_t at = 0;
  auto take = [&](void* p, std::size_t n) {
    if (bytes.size() - at < n) return false;
    std::memcpy(p, bytes.data() + at, n);
    at += n;
    return true;
  };
  while (at < bytes.size()) {
    Call c;
    std::uint32_t la = 0, lb = 0;
    if (!take(&c.what, 1) || !take(&la, 4)) break;
    c.a = bytes.substr(at, la);
    at += la;
    if (!take(&lb, 4)) break;
    c.b = bytes.substr(at, lb);
    at += lb;
    if (!take(&c.offset, 8) || !take(&c.length, 8)) break;
    if (c.what == 'W') {
      c.data = bytes.substr(at, static_cast<std::size_t>(c.length));
      at += static_cast<std::size_t>(c.length);
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string apply(std::string bytes, const Call& c);

// A file as the disk holds it: what its last sync made sure of, and what came after.
struct Node {
  std::string synced;
  std::vector<const Call*> since;  // writes and cuts since the sync
  std::string origin;              // the file of the folder before the command it is, if one
  std::size_t made_at = 0;         // else the call that made it
};

// The folder's names as the calls up to `cut` leave them, each naming its file as the
// disk holds it.
std::map<std::string, std::shared_ptr<Node>> replay(const Folder& before, const std::vector<Call>& calls,
                                                    std::size_t cut, const std::string& prefix) {
  std::map<std::string, std::shared_ptr<Node>> names;
  for (const auto& [name, bytes] : before) names[prefix + name] = std::make_shared<Node>(Node{bytes, {}, name, 0});
  for (std::size_t i = 0; i < cut; ++i) {
    const Call& c = calls[i];
    if (!c.a.starts_with(prefix) || c.a.find('/', prefix.size()) != std::string::npos) continue;
    auto it = names.find(c.a);
    switch (c.what) {
      case 'c':
      case 'C':
        if (it == names.end()) {
          names[c.a] = std::make_shared<Node>(Node{{}, {}, {}, i});
        } else if (c.what == 'C') {
          it->second->since.push_back(&c);
        }
        break;
      case 'W':
      case 'T':
        if (it != names.end()) it->second->since.push_back(&c);
        break;
      case 'S':
        if (it != names.end()) {
          for (const Call* w : it->second->since) it->second->synced = (apply)(it->second->synced, *w);
          it->second->since.clear();
        }
        break;
      case 'R':
        if (it != names.end()) {
          const std::shared_ptr<Node> n = it->second;
          names.erase(it);
          names[c.b] = n;
        }
        break;
      case 'L':
        if (it != names.end()) names[c.b] = it->second;
        break;
      case 'U':
        if (it != names.end()) names.erase(it);
        break;
    }
  }
  return names;
}

std::string apply(std::string bytes, const Call& c) {
  if (c.what == 'T' || c.what == 'C') {
    bytes.resize(static_cast<std::size_t>(c.what == 'C' ? 0 : c.offset));
  } else if (c.what == 'W') {
    const auto end = static_cast<std::size_t>(c.offset) + c.data.size();
    if (bytes.size() < end) bytes.resize(end, '\0');
    std::memcpy(bytes.data() + c.offset, c.data.data(), c.data.size());
  }
  return bytes;
}

// The file after a power cut: the size as a prefix of the calls since the sync left it,
// each page as a prefix of the writes that touched it.
std::string after_power_cut(const Node& n, std::mt19937& rng) {
  constexpr std::int64_t kPage = 4096;
  if (n.since.empty()) return n.synced;
  std::string sized = n.synced;
  const std::size_t size_prefix = std::uniform_int_distribution<std::size_t>(0, n.since.size())(rng);
  for (std::size_t i = 0; i < size_prefix; ++i) sized = (apply)(sized, *n.since[i]);
  std::string out = n.synced;
  out.resize(sized.size(), '\0');
  std::map<std::int64_t, std::vector<const Call*>> pages;
  for (const Call* c : n.since) {
    if (c->what != 'W' || c->data.empty()) continue;
    for (std::int64_t p = c->offset / kPage; p <= (c->offset + c->length - 1) / kPage; ++p) pages[p].push_back(c);
  }
  for (const auto& [p, writes] : pages) {
    const std::size_t k = std::uniform_int_distribution<std::size_t>(0, writes.size())(rng);
    for (std::size_t i = 0; i < k; ++i) {
      const Call& c = *writes[i];
      const std::int64_t from = std::max(c.offset, p * kPage), to = std::min(c.offset + c.length, (p + 1) * kPage);
      for (std::int64_t x = from; x < to && x < static_cast<std::int64_t>(out.size()); ++x)
        out[static_cast<std::size_t>(x)] = c.data[static_cast<std::size_t>(x - c.offset)];
    }
  }
  return out;
}

// The power cuts between the command's calls, each judged after the next opener.
TEST_P(TransactionCrash, APowerCutBetweenSyncsLeavesTheOldStateOrTheNewAfterRecovery) {
  const Scenario& sc = GetParam();
  const std::string dir = fsys::absolute("run").string();
  const Outcomes o = outcomes_of(sc, dir);
  if (o.skip) GTEST_SKIP() << "the entry dialog writes its blank card before OK";
  const Folder before = prepare(sc, dir);
  // The files before the command stay as they are on the disk, the same files under the
  // same numbers, so that a journal finds the data file it was made for: each state
  // writes into them and links them in.
  const std::string keep = fsys::absolute("keep").string();
  fsys::remove_all(keep);
  fsys::create_directories(keep);
  for (const auto& [name, bytes] : before) fsys::create_hard_link(dir + "/" + name, keep + "/" + name);
  const std::string trace_path = fsys::absolute("run.trace").string();
  ASSERT_TRUE(exited_0(run_scenario(sc, dir, Env{"", "", trace_path})));
  const std::vector<Call> calls = read_trace(read_file(trace_path));
  ASSERT_FALSE(calls.empty());
  // As the trace names the files: by the folder without links.
  const std::string prefix = fsys::canonical(dir).string() + "/";
  // The files the command made that are there at its end are kept under their numbers
  // too (a copy of the data file renamed over it, where its first name was shared).
  std::map<std::size_t, std::string> made_kept;
  for (const auto& [full, node] : replay(before, calls, calls.size(), prefix)) {
    if (!node->origin.empty()) continue;
    const std::string at = keep + "/made-" + std::to_string(node->made_at);
    fsys::create_hard_link(full, at);
    made_kept[node->made_at] = at;
  }
  // The cut points: after every call, a few page choices each; sampled where many.
  const unsigned seed = seed_of(sc.name) ^ 0x5eedu;
  std::mt19937 rng(seed);
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i <= calls.size(); ++i) cuts.push_back(i);
  constexpr std::size_t kMost = 30;
  if (cuts.size() > kMost) {
    std::shuffle(cuts.begin(), cuts.end(), rng);
    cuts.resize(kMost);
  }
  int failures = 0, states = 0;
  const std::string cut_dir = fsys::absolute("cut").string();
  for (const std::size_t cut : cuts) {
    for (int choice = 0; choice < 3; ++choice) {
      const std::map<std::string, std::shared_ptr<Node>> names = replay(before, calls, cut, prefix);
      put_folder(cut_dir, {});
      for (const auto& [full, node] : names) {
        const std::string name = full.substr(prefix.size()), bytes = after_power_cut(*node, rng);
        const auto kept = node->origin.empty() ? made_kept.find(node->made_at) : made_kept.end();
        if (kept != made_kept.end()) {
          // A file the command made that is still there at its end: the same file too.
          write_file(kept->second, bytes);
          fsys::create_hard_link(kept->second, cut_dir + "/" + name);
        } else if (node->origin.empty()) {
          write_file(cut_dir + "/" + name, bytes);
        } else {
          write_file(keep + "/" + node->origin, bytes);
          fsys::create_hard_link(keep + "/" + node->origin, cut_dir + "/" + name);
        }
      }
      fsys::remove_all(cut_dir + ".home");
      ++states;
      const std::string wrong = judge(cut_dir, o);
      if (!wrong.empty() && ++failures <= 5)
        ADD_FAILURE() << sc.name << " cut after call " << cut << " of " << calls.size() << ", choice " << choice
                      << " (seed " << seed << "):" << wrong;
      if (names.empty()) break;
    }
  }
  std::cerr << "[power cuts] " << sc.name << ": " << states << " states from " << calls.size() << " calls, "
            << failures << " wrong\n";
}

// A search index made before an in-place change describes the state a roll back brings
// back, in content but not in the file's times; one the killed change had told of its
// edit describes a state that is gone. After the next opener, the searches through the
// index answer as the walk does, wherever the change was killed.
using TransactionIndex = testing_support::InWorkDir;

TEST_F(TransactionIndex, SearchesAfterARolledBackEditAnswerAsTheWalk) {
#ifdef MOGURA_SANITIZED
  GTEST_SKIP() << "a library loaded before the sanitizer's runtime is refused by it";
#endif
  const std::vector<std::string> edit{"modify", "3", "--class", "2", "--subject", "changed"};
  // A folder of its own for each run: an index maker behind a command may still write in
  // the cache when the next run starts.
  const auto fresh = [&](const std::string& name) {
    const std::string dir = fsys::absolute(name).string();
    put_folder(dir, base_folder());
    // The index made of the state before (of a file older than the clock's tick, which
    // alone is believed).
    testing_support::let_the_file_settle(dir + "/QA.QAF");
    EXPECT_TRUE(exited_0(run_in(dir, {"list", "--k1", "subject"}, Env{.with_index = true})));
    EXPECT_TRUE(testing_support::index_made(dir + ".home/cache"));
    return dir;
  };
  const std::string first = fresh("counted");
  const std::string count = first + ".count";
  ASSERT_TRUE(exited_0(run_in(first, edit, Env{.count_to = count})));
  const long calls = std::stol(read_file(count));
  int failures = 0, killed = 0;
  for (long k = 1; k <= calls; ++k) {
    const std::string dir = fresh("run" + std::to_string(k));
    if (!WIFSIGNALED(run_in(dir, edit, Env{.kill_at = std::to_string(k), .with_index = true}))) continue;
    ++killed;
    run_in(dir, {"count"});
    for (const char* word : {"c2n3", "changed", "subject"}) {
      const std::string walked = dir + ".walked", indexed = dir + ".indexed";
      run_in(dir, {"list", "--class", "2", "--k1", word}, Env{.out_to = walked});
      run_in(dir, {"list", "--class", "2", "--k1", word}, Env{.with_index = true, .out_to = indexed});
      if (read_file(walked) != read_file(indexed) && ++failures <= 5)
        ADD_FAILURE() << "killed before call " << k << ": --k1 " << word << " through the index lists\n"
                      << read_file(indexed) << "the walk\n" << read_file(walked);
    }
  }
  EXPECT_GT(killed, 0);
  std::cerr << "[index after a roll back] " << killed << " kills of " << calls << " calls, " << failures << " wrong\n";
}

INSTANTIATE_TEST_SUITE_P(Commands, TransactionCrash, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace

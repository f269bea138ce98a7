#include "cardindex/search_index.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "cardindex/build.h"
#include "cardindex/trigrams.h"
#include "os/file_layer.h"
#include "os/io_result.h"
#include "os/mapping.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "os/user_folders.h"

namespace cardindex {
namespace {

struct OwnMapping {
  const std::uint8_t* records;
};

// Candidates worth no further narrowing: reading them costs less than another list.
constexpr std::size_t kFewEnough = 16;
// A list is read to narrow the candidates only while it is at most this many times as
// long as they are many: a card read to be tested costs about as much as that many
// positions of a list.
constexpr std::uint64_t kWorthReading = 64;

std::vector<std::uint32_t> merged(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::vector<std::uint32_t> out;
  out.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

std::vector<std::uint32_t> common(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::vector<std::uint32_t> out;
  out.reserve(std::min(a.size(), b.size()));
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// The data file mapped anew on a descriptor of its own, every other mapping of it let go.
std::optional<OwnMapping> map_again(const std::string& path, const FileStamp& stamp) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == stamp.dev &&
      static_cast<std::uint64_t>(st.st_ino) == stamp.ino && st.st_size == stamp.size && st.st_size > 0) {
    at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (at == MAP_FAILED) return std::nullopt;
  const auto own = reinterpret_cast<std::uintptr_t>(at);
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return std::nullopt;
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> others;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long long from = 0, to = 0, offset = 0, inode = 0;
    unsigned major_no = 0, minor_no = 0;
    char perms[8];
    if (std::sscanf(line, "%llx-%llx %7s %llx %x:%x %llu", &from, &to, perms, &offset, &major_no, &minor_no, &inode) != 7)
      continue;
    if (inode == stamp.ino && makedev(major_no, minor_no) == stamp.dev && from != own) others.emplace_back(from, to);
  }
  std::fclose(maps);
  for (const auto& [from, to] : others) ::munmap(reinterpret_cast<void*>(from), to - from);
  return OwnMapping{static_cast<const std::uint8_t*>(at)};
}

}  // namespace

std::optional<std::string> default_cache_dir() {
  const std::optional<std::string> cache = os::user_cache_folder();
  if (!cache) return std::nullopt;
  return *cache + "/mogura";
}

std::string SearchIndex::path_for(std::uint64_t dev, std::uint64_t ino) const {
  char name[64];
  std::snprintf(name, sizeof name, "/%llx-%llx.idx", static_cast<unsigned long long>(dev),
                static_cast<unsigned long long>(ino));
  return dir_ + name;
}

std::optional<FileStamp> SearchIndex::open_file_stamp(store::DataFile& file) {
  if (!file.data_file_open) return std::nullopt;
  const std::optional<os::FileId> id = file.open_identity();
  const std::optional<FileStamp> now = stamp_of(file.data_file_name);
  if (!id || !now || now->dev != id->dev || now->ino != id->ino) return std::nullopt;
  return now;
}

const IndexView* SearchIndex::holding(store::DataFile& file) {
  const std::optional<FileStamp> now = open_file_stamp(file);
  if (!now) return nullptr;
  const auto holds = [&](const IndexView& v) {
    const Head& h = v.head();
    const FileStamp made{h.dev, h.ino, h.size, h.mtime_ns, h.ctime_ns};
    return still_holds(made, h.made_ns, *now) && h.file_records == file.file_records();
  };
  if (view_ && holds(*view_)) return &*view_;
  view_.reset();
  view_path_ = path_for(now->dev, now->ino);
  std::optional<IndexView> v = IndexView::open(view_path_);
  if (!v || !holds(*v)) return nullptr;
  view_ = std::move(v);
  return &*view_;
}

void SearchIndex::drop_damaged() {
  view_.reset();
  ::unlink(view_path_.c_str());
}

bool SearchIndex::restore(store::DataFile& file, store::ChainIndex& chain) {
  const IndexView* v = holding(file);
  if (!v) return false;
  chain = v->chain();
  due_ = false;
  file.read_record(v->head().walk_end);
  return true;
}

void SearchIndex::before_walk(store::DataFile& file) {
  before_made_ = clock_();
  before_path_ = os::full_path(file.fs(), file.data_file_name);
  before_ = open_file_stamp(file);
}

void SearchIndex::walked(store::DataFile& file, const store::ChainIndex&, store::WalkResult result) {
  due_ = false;
  if (result != store::WalkResult::Loaded || !before_ || !file.chain_order() || !file.mapped()) return;
  // A stamp too close to its taking could hide a write that came after it.
  if (!still_holds(*before_, before_made_, *before_)) return;
  if (holding(file)) return;
  due_ = true;
}

bool SearchIndex::still_due(store::DataFile& file) {
  if (!due_) return false;
  due_ = false;
  // A command that changed the file since the walk leaves nothing to make.
  return before_ && file.chain_order() && file.mapped() && open_file_stamp(file) == before_;
}

bool SearchIndex::build_now(store::DataFile& file, const store::ChainIndex& chain) {
  if (!still_due(file)) return false;
  try {
    const std::shared_ptr<const os::Mapping> map = file.mapped_file();
    // Nothing is written from bytes that were not the file's (a page that could not be read).
    return make(map->data(), file, chain, [&map] { return map->faults() == 0; });
  } catch (const os::IoError&) {
    return false;
  }
}

bool SearchIndex::make(const std::uint8_t* records, store::DataFile& file, const store::ChainIndex& chain,
                       const std::function<bool()>& read_soundly) {
  const store::ChainOrder path = file.chain_order();  // held while the index is made
  WalkFound found;
  found.records = records;
  found.file_records = file.file_records();
  found.path = path.get();
  found.chain = chain;
  found.stamp = *before_;
  found.made_ns = before_made_;
  found.origin = before_path_;
  try {
    os::make_folders(dir_);
    // One maker at a time: another at work in the folder makes this index too, or the
    // next walk asks again. The guard is a file of its own, apart from the folder's hold.
    const int guard = ::open((dir_ + "/making.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (guard < 0) return false;
    if (::flock(guard, LOCK_EX | LOCK_NB) != 0) {
      ::close(guard);
      return false;
    }
    struct Release {
      int fd;
      ~Release() { ::close(fd); }
    } release{guard};
    // Written as a whole file is: the file whole or absent.
    const std::string own = path_for(before_->dev, before_->ino);
    const std::string bytes = serialize(build(found));
    if (!read_soundly()) return false;
    os::write_whole_file(os::posix_file_layer(), own, bytes);
    sweep(own);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void SearchIndex::sweep(const std::string& own) const {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, failed)) {
    const std::string p = entry.path().string();
    if (entry.path().extension() != ".idx" || p == own) continue;
    const std::optional<IndexView> v = IndexView::open(p);
    bool gone = !v;  // damaged, cut, or of another version of the program
    if (v) {
      const Head& h = v->head();
      const std::optional<FileStamp> now = h.origin[0] ? stamp_of(h.origin) : std::nullopt;
      gone = h.origin[0] && (!now || now->dev != h.dev || now->ino != h.ino);
    }
    if (gone) ::unlink(p.c_str());
  }
}

void SearchIndex::build_behind(store::DataFile& file, const store::ChainIndex& chain) {
  if (!still_due(file)) return;
  const std::string path = file.data_file_name;
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    // The maker runs in a grandchild, which nobody waits for, at low priority, holding
    // nothing of the program's: no descriptor but its own, nothing on the terminal, and
    // not the program's mapping of the data file, which would keep the file's lock as
    // long as it lasts. All that is let go before the caller goes on, so that the file
    // is free for the next command.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::closefrom(3);
    const std::optional<OwnMapping> own = map_again(path, *before_);
    if (!own || ::fork() != 0) ::_exit(0);
    ::setsid();
    ::setpriority(PRIO_PROCESS, 0, 10);
    // A page of its own mapping that cannot be read ends this process, and nothing is written.
    make(own->records, file, chain, [] { return true; });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

std::optional<std::vector<std::uint32_t>> SearchIndex::term_positions(const search::KeywordTerm& term, bool folded) {
  const Field plain = term.in_note ? Field::Note : Field::Texts;
  const Field fold = term.in_note ? Field::NoteFolded : Field::TextsFolded;
  if (term.bytes.size() < kGram) {
    // Two bytes: the cards with a piece that starts with them.
    const auto a = static_cast<unsigned char>(term.bytes[0]);
    const auto b = static_cast<unsigned char>(term.bytes[1]);
    std::optional<std::vector<std::uint32_t>> found =
        view_->positions(key_of(plain, piece_of(a, b, 0)), key_of(plain, piece_of(a, b, 0xFF)));
    if (found && folded) {
      std::optional<std::vector<std::uint32_t>> more =
          view_->positions(key_of(fold, piece_of(a, b, 0)), key_of(fold, piece_of(a, b, 0xFF)));
      if (!more) return std::nullopt;
      found = merged(*found, *more);
    }
    return found;
  }
  const std::vector<std::uint32_t> keys = keyword_keys(term.bytes, plain);
  // The pieces, fewest cards first.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> by_count;
  for (const std::uint32_t key : keys) {
    std::optional<std::uint32_t> n = view_->count(key);
    std::optional<std::uint32_t> m = folded ? view_->count((key & 0xFFFFFFu) | static_cast<std::uint32_t>(fold) << 24)
                                            : std::optional<std::uint32_t>(0);
    if (!n || !m) return std::nullopt;
    by_count.emplace_back(std::uint64_t{*n} + *m, key);
  }
  std::sort(by_count.begin(), by_count.end());
  std::optional<std::vector<std::uint32_t>> found;
  for (const auto& [n, key] : by_count) {
    // A list far longer than the cards left costs more to read than those cards do.
    if (found && n > kWorthReading * found->size()) break;
    std::optional<std::vector<std::uint32_t>> list = view_->positions(key);
    if (!list) return std::nullopt;
    if (folded) {
      std::optional<std::vector<std::uint32_t>> more =
          view_->positions((key & 0xFFFFFFu) | static_cast<std::uint32_t>(fold) << 24);
      if (!more) return std::nullopt;
      *list = merged(*list, *more);
    }
    found = found ? common(*found, *list) : std::move(*list);
    if (found->size() <= kFewEnough) break;
  }
  return found;
}

std::optional<search::Candidates> SearchIndex::candidates(store::DataFile& file, const search::KeywordNeeds& needs) {
  if (!holding(file)) return std::nullopt;
  std::vector<std::uint32_t> positions;
  for (const std::vector<search::KeywordTerm>& clause : needs.any_of) {
    std::optional<std::vector<std::uint32_t>> in_clause;
    for (const search::KeywordTerm& term : clause) {
      if (term.bytes.size() < kShortest) continue;  // every card may hold it
      std::optional<std::vector<std::uint32_t>> of_term = term_positions(term, needs.folded);
      if (!of_term) {
        drop_damaged();
        return std::nullopt;
      }
      in_clause = in_clause ? common(*in_clause, *of_term) : std::move(*of_term);
    }
    if (!in_clause) return std::nullopt;  // a clause the pieces cannot narrow: the walk lists
    positions = merged(positions, *in_clause);
  }
  search::Candidates out;
  out.walk_end = view_->head().walk_end;
  out.count = positions.size();
  // The view is kept while the listing asks: it holds the mapping the positions name.
  out.record = [this, view = *view_, positions = std::move(positions)](std::size_t i) {
    const std::optional<std::int32_t> r = view.path_at(static_cast<std::int32_t>(positions[i]));
    if (!r) drop_damaged();
    return r;
  };
  return out;
}

}  // namespace cardindex

#include "cardindex/search_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>

#include "cardindex/build.h"
#include "cardindex/trigrams.h"
#include "os/file_layer.h"
#include "os/io_result.h"
#include "os/mapping.h"
#include "os/path_rule.h"
#include "os/program_behind.h"
#include "os/replacing_file.h"
#include "os/user_folders.h"
#include "store/chain_index.h"

namespace cardindex {
namespace {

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

// The delta written over its old self, unsynced: a reader that meets it half written,
// or a crash that leaves it so, finds its check failing and walks. It is made anew at
// every edit, where a synced file renamed into place would cost more than the edit.
bool write_in_place(os::FileLayer& fs, const std::string& path, std::string_view bytes) {
  int h = -1;
  if (fs.open(path, os::OpenMode::OwnFile, h) != 0) return false;
  const bool written = fs.write_at(h, 0, bytes.data(), bytes.size()) == 0 &&
                       fs.truncate(h, static_cast<std::int64_t>(bytes.size())) == 0;
  return fs.close(h) == 0 && written;
}

}  // namespace

std::optional<std::string> default_cache_dir() {
  const std::optional<std::string> cache = os::user_cache_folder();
  if (!cache) return std::nullopt;
  return *cache + "/mogura";
}

SearchIndex::~SearchIndex() {
  if (maker_pid_ > 0) os::ended(maker_pid_);
}

std::string delta_path_for(const std::string& index_path) {
  return index_path.substr(0, index_path.size() - 4) + ".delta";
}

std::string SearchIndex::path_for(std::uint64_t dev, std::uint64_t ino) const {
  char name[64];
  std::snprintf(name, sizeof name, "/%llx-%llx.idx", static_cast<unsigned long long>(dev),
                static_cast<unsigned long long>(ino));
  return dir_ + name;
}

std::optional<FileStamp> SearchIndex::stamp_of_open_file(store::DataFile& file) {
  if (!file.data_file_open) return std::nullopt;
  const std::optional<os::FileId> id = file.open_identity();
  const std::optional<FileStamp> now = stamp_of(file.fs(), file.data_file_name);
  if (!id || !now || now->dev != id->dev || now->ino != id->ino) return std::nullopt;
  return now;
}

const IndexView* SearchIndex::holding(store::DataFile& file) {
  const std::optional<FileStamp> now = stamp_of_open_file(file);
  if (!now) return nullptr;
  const auto holds = [&](const IndexView& v) {
    const Head& h = v.head();
    const FileStamp made{h.dev, h.ino, h.size, h.mtime_ns, h.ctime_ns};
    return still_holds(made, h.made_ns, *now) && h.file_records == file.file_records();
  };
  // An index of the file before this program's own edits serves it through their delta.
  const auto serves = [&](const IndexView& v, const std::optional<Delta>& d) {
    return d && d->base_check == v.head().check && delta_holds(*d, *now) && d->file_records == file.file_records();
  };
  if (view_ && view_fs_ == &file.fs() && (holds(*view_) || serves(*view_, delta_))) {
    if (holds(*view_)) delta_.reset();
    // An index cut or changed since it was opened is damage: the walk answers.
    if (view_->intact()) return &*view_;
    drop_damaged();
    return nullptr;
  }
  view_.reset();
  delta_.reset();
  view_path_ = path_for(now->dev, now->ino);
  view_fs_ = &file.fs();
  std::optional<IndexView> v = IndexView::of_file(file.fs(), view_path_);
  if (!v) return nullptr;
  if (!holds(*v)) {
    std::optional<Delta> d = read_delta(file.fs(), delta_path_for(view_path_));
    if (!serves(*v, d)) return nullptr;
    delta_ = std::move(d);
  }
  view_ = std::move(v);
  return &*view_;
}

void SearchIndex::drop_damaged() {
  view_.reset();
  delta_.reset();
  if (view_fs_) view_fs_->remove(view_path_);
}

bool SearchIndex::restore(store::DataFile& file, store::ChainIndex& chain) {
  const IndexView* v = holding(file);
  if (!v) return false;
  chain = delta_ ? delta_->chain : v->chain();
  due_ = false;
  file.read_record(delta_ ? delta_->walk_end : v->head().walk_end);
  return true;
}

void SearchIndex::before_walk(store::DataFile& file) {
  before_made_ = clock_();
  before_path_ = os::full_path(file.fs(), file.data_file_name);
  before_ = stamp_of_open_file(file);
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
  return before_ && file.chain_order() && file.mapped() && stamp_of_open_file(file) == before_;
}

bool SearchIndex::build_now(store::DataFile& file, const store::ChainIndex& chain) {
  if (!still_due(file)) return false;
  try {
    const std::shared_ptr<const os::Mapping> map = file.mapped_file();
    // Nothing is written from bytes that were not the file's (a page that could not be read).
    return make(file.fs(), map->data(), file.file_records(), file.chain_order(), chain,
                [&map] { return map->faults() == 0; });
  } catch (const os::IoError&) {
    return false;
  }
}

bool SearchIndex::make_here(store::DataFile& file, store::ChainIndex& chain) {
  if (!file.data_file_open || restore(file, chain)) return false;
  os::FileLayer& fs = file.fs();
  // A program that writes the file through a shared mapping changes its times only when
  // it dirties a page that was written out: with every page written out first, any such
  // write from now on moves the change time past the stamp taken next.
  const std::int64_t made = clock_();
  int h = -1;
  if (fs.open(file.data_file_name, os::OpenMode::ReadOnly, h) != 0) return false;
  const int synced = fs.sync(h);
  fs.close(h);
  // A file system that syncs nothing (squashfs answers EINVAL) has no pages to write out
  // and takes no writer.
  if (synced != 0 && synced != os::io_code_from_errno(EINVAL)) return false;
  before_walk(file);
  before_made_ = made;
  // A file whose walk stops (damage, another kind of file) gets no index.
  store::WalkResult walk = store::WalkResult::Damaged;
  try {
    walk = store::file_read_all(file, chain);
  } catch (const store::ChainStop&) {
  }
  walked(file, chain, walk);
  if (!still_due(file)) return false;
  try {
    const std::shared_ptr<const os::Mapping> map = file.mapped_file();
    const std::int32_t records = file.file_records();
    const store::ChainOrder path = file.chain_order();
    const std::string name = file.data_file_name;
    file.close_checked();
    file.data_file_open = false;
    // Believed only when no page faulted and the file is still the one the walk read.
    return make(fs, map->data(), records, path, chain, [&] {
      return map->faults() == 0 && stamp_of(fs, name) == before_;
    });
  } catch (const os::IoError&) {
    return false;
  }
}

bool SearchIndex::make(os::FileLayer& fs, const std::uint8_t* records, std::int32_t file_records,
                       const store::ChainOrder& path, const store::ChainIndex& chain,
                       const std::function<bool()>& read_soundly) {
  WalkFound found;
  found.records = records;
  found.file_records = file_records;
  found.path = path.get();
  found.chain = chain;
  found.stamp = *before_;
  found.made_ns = before_made_;
  found.origin = before_path_;
  int guard = -1;
  try {
    if (os::make_folders(dir_) != 0) return false;
    // One maker at a time: another at work in the folder makes this index too, or the
    // next walk asks again. The guard is a file of its own, apart from the folder's hold.
    if (fs.open(dir_ + "/making.lock", os::OpenMode::OwnFile, guard) != 0) return false;
    if (fs.lock(guard) != 0) {
      fs.close(guard);
      return false;
    }
    struct Release {
      os::FileLayer& fs;
      int h;
      ~Release() { fs.close(h); }
    } release{fs, guard};
    step(1);
    const std::string own = path_for(before_->dev, before_->ino);
    const std::string bytes = serialize(build(found));
    // Whole or absent under its name, and a link planted there replaced, not written through.
    if (!read_soundly() || !os::replace_name(fs, own, bytes, [this](int n) { step(1 + n); })) return false;
    step(4);
    sweep(fs, own);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void SearchIndex::sweep(os::FileLayer& fs, const std::string& own) const {
  std::vector<std::string> names;
  if (fs.list_folder(dir_, names) != 0) return;
  const auto ends_with = [](const std::string& s, const char* end) {
    const std::string e = end;
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
  };
  for (const std::string& name : names) {
    const std::string p = dir_ + "/" + name;
    if (p == own) continue;
    // A temporary is a killed maker's: this one holds the makers' lock.
    if (ends_with(name, ".tmp") && name.find(".idx.") != std::string::npos) {
      fs.remove(p);
      continue;
    }
    // A delta goes with its index: one whose index is gone serves nothing.
    if (ends_with(name, ".delta")) {
      int h = -1;
      if (fs.open(p.substr(0, p.size() - 6) + ".idx", os::OpenMode::ReadOnly, h) == 0) {
        fs.close(h);
      } else {
        fs.remove(p);
      }
      continue;
    }
    if (!ends_with(name, ".idx")) continue;
    const std::optional<IndexView> v = IndexView::of_file(fs, p);
    bool gone = !v;  // damaged, cut, or of another version of the program
    if (v) {
      const Head& h = v->head();
      const std::optional<FileStamp> now = h.origin[0] ? stamp_of(fs, h.origin) : std::nullopt;
      gone = h.origin[0] && (!now || now->dev != h.dev || now->ino != h.ino);
    }
    if (gone) {
      fs.remove(p);
      fs.remove(delta_path_for(p));
    }
  }
}

void SearchIndex::build_behind(store::DataFile& file, const store::ChainIndex&) {
  if (maker_.empty() || !still_due(file)) return;
  // One maker at a time from this program; the one before is reaped once it has ended.
  if (maker_pid_ > 0 && !os::ended(maker_pid_)) return;
  maker_pid_ = os::start_behind(maker_, {"--make-index", os::full_path(file.fs(), file.data_file_name)});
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
    // The first clause's cards as they are: a common word's list is long to copy.
    positions = positions.empty() ? std::move(*in_clause) : merged(positions, *in_clause);
  }
  search::Candidates out;
  out.walk_end = view_->head().walk_end;
  if (delta_) {
    candidates_with_delta(std::move(positions), out);
    return out;
  }
  out.count = positions.size();
  // The view is kept while the listing asks: it holds the mapping the positions name.
  out.record = [this, view = *view_, positions = std::move(positions)](std::size_t i) {
    const std::optional<std::int32_t> r = view.path_at(static_cast<std::int32_t>(positions[i]));
    if (!r) drop_damaged();
    return r;
  };
  return out;
}

void SearchIndex::candidates_with_delta(std::vector<std::uint32_t> positions, search::Candidates& out) {
  // The cards added since the index are read and tested by the listing, each in its
  // place: behind the position it follows. An item below zero is an added card.
  const std::vector<Added>& added = delta_->added;
  if (!delta_->changed.empty()) {
    std::vector<std::uint32_t> with;
    with.reserve(positions.size() + delta_->changed.size());
    std::set_union(positions.begin(), positions.end(), delta_->changed.begin(), delta_->changed.end(),
                   std::back_inserter(with));
    positions = std::move(with);
  }
  std::vector<std::int64_t> items;
  items.reserve(positions.size() + added.size());
  std::size_t k = 0;
  for (const std::uint32_t pos : positions) {
    for (; k < added.size() && added[k].after < pos; ++k) items.push_back(-static_cast<std::int64_t>(k) - 1);
    items.push_back(pos);
  }
  for (; k < added.size(); ++k) items.push_back(-static_cast<std::int64_t>(k) - 1);
  out.walk_end = delta_->walk_end;
  out.count = items.size();
  // The index's last position held the end marker, which has moved on since.
  const std::int64_t last = view_->head().path_count - 1;
  out.record = [this, view = *view_, items = std::move(items), added, last,
                end = delta_->walk_end](std::size_t i) -> std::optional<std::int32_t> {
    const std::int64_t item = items[i];
    if (item < 0) return added[static_cast<std::size_t>(-item - 1)].record;
    if (item == last) return end;
    const std::optional<std::int32_t> r = view.path_at(static_cast<std::int32_t>(item));
    if (!r) drop_damaged();
    return r;
  };
}

std::optional<SearchIndex::ChainEnd> SearchIndex::chain_end(store::DataFile& file) {
  const IndexView* v = holding(file);
  if (!v || v->head().path_count < 2) return std::nullopt;
  ChainEnd e;
  e.end_marker = delta_ ? delta_->walk_end : v->head().walk_end;
  // Before the end marker: the last card added behind the position before it, else the
  // record of that position.
  const auto before = static_cast<std::uint32_t>(v->head().path_count - 2);
  if (delta_ && !delta_->added.empty() && delta_->added.back().after == before) {
    e.before_end = delta_->added.back().record;
    return e;
  }
  const std::optional<std::int32_t> r = v->path_at(static_cast<std::int32_t>(before));
  if (!r) return std::nullopt;
  e.before_end = *r;
  return e;
}

std::optional<Delta> SearchIndex::delta_with_card(store::DataFile& file, std::int32_t after, std::int32_t card,
                                                  std::int32_t last_card, bool& new_card_last) {
  const IndexView* v = holding(file);
  if (!v) return std::nullopt;
  Delta d = delta_ ? *delta_ : Delta{};
  d.base_check = v->head().check;
  if (d.added.size() + d.changed.size() >= kMostAdded) return std::nullopt;
  // A record's place in chain order: (the index position it stands at or behind, its
  // order among the cards added behind that position; -1 for the position's own record).
  using Place = std::pair<std::int64_t, std::int64_t>;
  const auto place = [&](std::int32_t r) -> std::optional<Place> {
    for (std::size_t k = 0; k < d.added.size(); ++k) {
      if (d.added[k].record == r) return Place{d.added[k].after, static_cast<std::int64_t>(k)};
    }
    const std::optional<std::int32_t> p = v->find_on_path(r);
    // The index's last position is the end marker's old record, never a card's place.
    if (!p || *p < 0 || *p >= v->head().path_count - 1) return std::nullopt;
    return Place{*p, -1};
  };
  const std::optional<Place> at = place(after);
  const std::optional<Place> last = last_card == after ? at : place(last_card);
  if (!at || !last) return std::nullopt;
  new_card_last = *last <= *at;
  const auto behind = static_cast<std::uint32_t>(at->first);
  const auto slot = at->second >= 0
                        ? d.added.begin() + at->second + 1
                        : std::lower_bound(d.added.begin(), d.added.end(), behind,
                                           [](const Added& a, std::uint32_t pos) { return a.after < pos; });
  d.added.insert(slot, Added{behind, card});
  d.walk_end = card + 1;
  return d;
}

std::optional<Delta> SearchIndex::delta_with_change(store::DataFile& file, std::int32_t record) {
  const IndexView* v = holding(file);
  if (!v) return std::nullopt;
  Delta d;
  if (delta_) {
    d = *delta_;
  } else {
    d.base_check = v->head().check;
    d.walk_end = v->head().walk_end;
    d.chain = v->chain();
  }
  // An added card is read by every search already.
  for (const Added& a : d.added) {
    if (a.record == record) return d;
  }
  const std::optional<std::int32_t> p = v->find_on_path(record);
  if (!p || *p < 0 || *p >= v->head().path_count - 1 || d.added.size() + d.changed.size() >= kMostAdded) {
    return std::nullopt;
  }
  const auto pos = static_cast<std::uint32_t>(*p);
  const auto at = std::lower_bound(d.changed.begin(), d.changed.end(), pos);
  if (at == d.changed.end() || *at != pos) d.changed.insert(at, pos);
  return d;
}

bool SearchIndex::keep_delta(store::DataFile& file, Delta delta, std::int64_t started_ns) {
  const std::optional<FileStamp> written = stamp_of_open_file(file);
  if (!written) return false;
  const std::string path = delta_path_for(path_for(written->dev, written->ino));
  const std::optional<std::int64_t> settled = wait_past(*written, started_ns);
  // The stamp once the clock has passed it: a write after that shows in a newer one.
  const std::optional<FileStamp> now = stamp_of_open_file(file);
  delta.settled_ns = settled.value_or(0);
  delta.file_records = file.file_records();
  if (now) delta.stamp = *now;
  if (!settled || !now || !(*now == *written) || !delta_holds(delta, *now) ||
      !write_in_place(file.fs(), path, serialize(delta))) {
    file.fs().remove(path);
    delta_.reset();
    return false;
  }
  delta_ = std::move(delta);
  return true;
}

}  // namespace cardindex

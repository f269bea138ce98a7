/*
 * Turns an index into one string of bytes and reads such bytes back, from memory or a mapped file,
 * checking what it hands out. The writer computes the offsets from the sizes, fills the parts and
 * their checks, and puts the head in last, since its check covers those offsets. The reader
 * refuses a bad head at once, but checks a path or directory block when it is first touched and
 * keeps the verdict in the view. A key is searched among the blocks' first keys, then inside one
 * block, and the entry found there leads to its posting list.
 */
#include "cardindex/index_file.h"

#include <algorithm>
#include <cstring>

namespace cardindex {
namespace {

constexpr char kMagic[8] = {'M', 'O', 'G', 'I', 'D', 'X', '\r', '\n'};
constexpr std::uint32_t kVersion = 3;

constexpr std::uint64_t round8(std::uint64_t n) { return (n + 7) / 8 * 8; }
// Rounds up, so a short last block counts: 4097 positions at 4096 a block make 2 blocks, and no
// positions make 0.
constexpr std::uint64_t blocks(std::uint64_t n, std::uint64_t per) { return (n + per - 1) / per; }

template <typename T>
T read_at(const std::uint8_t* bytes, std::uint64_t at) {
  T v;
  // Copied out rather than read through a cast pointer, so neither alignment nor aliasing matters.
  // The caller must already know that the bytes lie inside the file.
  std::memcpy(&v, bytes + at, sizeof v);
  return v;
}

template <typename T>
void put_at(std::string& out, std::uint64_t at, const T* items, std::size_t n) {
  // An empty vector may give a null pointer, which memcpy must not be handed even for zero bytes.
  if (n) std::memcpy(out.data() + at, items, n * sizeof(T));
}

std::uint64_t head_check(Head h) {
  h.check = 0;
  // Stops short of the check field, the last in Head, so the writer gets the same result before
  // filling that field as the reader does after.
  return check_of(&h, offsetof(Head, check));
}

// Each part lies inside the file; `n` items of `size` bytes at `at`.
bool inside(std::uint64_t at, std::uint64_t n, std::uint64_t size, std::uint64_t file) {
  // The room left is divided, because n * size could overflow: at 16 in a file of 40 bytes, 24 are
  // left, enough for 3 items of 8. The test of `at` against the file's end comes first, or the
  // subtraction would wrap.
  return at % 8 == 0 && at <= file && n <= (file - at) / size;
}

}  // namespace

std::uint64_t check_of(const void* bytes, std::size_t n, std::uint64_t seed) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  // The length is part of the start value because the last word is padded with zeros: without it,
  // "a" and "a" followed by a zero byte would give the same check.
  std::uint64_t h = seed ^ 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(n) * 0x100000001B3ULL);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
  }
  std::uint64_t w = 0;
  if (i < n) std::memcpy(&w, p + i, n - i);
  h = (h ^ w) * 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return h;
}

std::uint32_t list_check(std::uint32_t key, std::uint32_t count, std::string_view list) {
  // Key and count fill the two halves of the seed without overlap, which ties the list to its
  // entry: a list paired with another key or count is refused, bar a chance match in the 32 bits
  // kept.
  const std::uint64_t h = check_of(list.data(), list.size(), static_cast<std::uint64_t>(key) << 32 | count);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void put_number(std::string& out, std::uint32_t v) {
  // 300 becomes the bytes 0xAC 0x02: its low seven bits, 0x2C, with the top bit set to say that
  // more follow, then the remaining 2. Zero takes one byte and the largest value five.
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

std::string serialize(const Contents& c) {
  // Zeroed first: the reserved field and the unused tail of origin also go into the file and under
  // the head's check.
  Head h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.head_bytes = sizeof(Head);
  h.dev = c.stamp.dev;
  h.ino = c.stamp.ino;
  h.size = c.stamp.size;
  h.mtime_ns = c.stamp.mtime_ns;
  h.ctime_ns = c.stamp.ctime_ns;
  h.made_ns = c.made_ns;
  // A path of 1023 bytes still leaves the closing zero that over() insists on.
  if (c.origin.size() < sizeof h.origin) std::memcpy(h.origin, c.origin.data(), c.origin.size());
  h.file_records = c.file_records;
  h.path_count = static_cast<std::int32_t>(c.path.size());
  h.walk_end = c.walk_end;
  h.record_count = c.chain.record_count;
  h.last_chain_record = c.chain.last_chain_record;
  std::copy(c.chain.class_first.begin(), c.chain.class_first.end(), h.class_first);
  std::copy(c.chain.class_last.begin(), c.chain.class_last.end(), h.class_last);
  h.dir_count = static_cast<std::uint32_t>(c.dir.size());

  const std::uint64_t path_blocks = blocks(c.path.size(), kPathBlock);
  const std::uint64_t dir_blocks = blocks(c.dir.size(), kDirBlock);
  // Parts of 4-byte items may end off a multiple of 8, so what follows them is rounded up; checks
  // and directory entries cannot. With 5 positions the path runs from 2008 to 2028, its one check
  // stands at 2032 and the directory starts at 2040.
  h.path_at = round8(sizeof(Head));
  h.path_checks_at = round8(h.path_at + c.path.size() * 4);
  h.dir_at = h.path_checks_at + path_blocks * 8;
  h.dir_first_at = h.dir_at + c.dir.size() * sizeof(DirEntry);
  h.dir_checks_at = round8(h.dir_first_at + dir_blocks * 4);
  h.postings_at = h.dir_checks_at + dir_blocks * 8;
  h.postings_bytes = c.postings.size();
  h.total_bytes = h.postings_at + h.postings_bytes;

  std::string out(h.total_bytes, '\0');
  put_at(out, h.path_at, c.path.data(), c.path.size());
  for (std::uint64_t b = 0; b < path_blocks; ++b) {
    const std::uint64_t from = b * kPathBlock;
    const std::uint64_t n = std::min<std::uint64_t>(kPathBlock, c.path.size() - from);
    // The block number is the seed, so a block copied to another's place along with its check is
    // still refused.
    const std::uint64_t check = check_of(c.path.data() + from, n * 4, b);
    put_at(out, h.path_checks_at + b * 8, &check, 1);
  }
  put_at(out, h.dir_at, c.dir.data(), c.dir.size());
  std::vector<std::uint32_t> firsts;
  for (std::uint64_t b = 0; b < dir_blocks; ++b) {
    const std::uint64_t from = b * kDirBlock;
    const std::uint64_t n = std::min<std::uint64_t>(kDirBlock, c.dir.size() - from);
    // The first keys are also kept apart, so that a lookup can choose its block without reading,
    // and checking, the others.
    firsts.push_back(c.dir[from].key);
    const std::uint64_t check = check_of(c.dir.data() + from, n * sizeof(DirEntry), b);
    put_at(out, h.dir_checks_at + b * 8, &check, 1);
  }
  put_at(out, h.dir_first_at, firsts.data(), firsts.size());
  h.dir_first_check = check_of(firsts.data(), firsts.size() * 4);
  if (!c.postings.empty()) std::memcpy(out.data() + h.postings_at, c.postings.data(), c.postings.size());
  h.check = head_check(h);
  std::memcpy(out.data(), &h, sizeof h);
  return out;
}

// The index file open and mapped through the file layer, its faults caught: a file cut
// or changed under the view reads as zeros, which the checks refuse, and intact() tells.
struct IndexView::Mapping {
  os::FileLayer& fs;
  int handle = -1;
  std::shared_ptr<const os::Mapping> pages;
  explicit Mapping(os::FileLayer& layer) : fs(layer) {}
  ~Mapping() {
    pages.reset();
    if (handle >= 0) fs.close(handle);
  }
};

std::optional<IndexView> IndexView::of_file(os::FileLayer& fs, const std::string& path) {
  auto map = std::make_shared<Mapping>(fs);
  std::int64_t bytes = 0;
  if (fs.open(path, os::OpenMode::ReadOnly, map->handle) != 0) {
    // Set back in case the failed open wrote to it: the destructor closes any handle that is not
    // negative.
    map->handle = -1;
    return std::nullopt;
  }
  if (fs.size(map->handle, bytes) != 0 || bytes < static_cast<std::int64_t>(sizeof(Head)) ||
      fs.map(map->handle, bytes, map->pages) != 0)
    return std::nullopt;
  std::optional<IndexView> view = over(map->pages->data(), static_cast<std::size_t>(bytes));
  // Copies of the view share the mapping, so the bytes stay readable until the last copy is gone.
  // When the head is refused, the mapping ends with this call.
  if (view) view->map_ = std::move(map);
  return view;
}

bool IndexView::intact() const {
  // A view over bytes in memory has no pages that could fault.
  if (!map_) return true;
  return map_->fs.check_read(map_->handle, *map_->pages, static_cast<std::int64_t>(size_)) == 0;
}

std::optional<IndexView> IndexView::over(const std::uint8_t* bytes, std::size_t n) {
  if (n < sizeof(Head)) return std::nullopt;
  IndexView v;
  v.bytes_ = bytes;
  v.size_ = n;
  std::memcpy(&v.head_, bytes, sizeof(Head));
  const Head& h = v.head_;
  // The stated total must equal the length given, so a file cut short or grown is refused here
  // even though its head is whole.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.head_bytes != sizeof(Head) ||
      h.check != head_check(h) || h.total_bytes != n || h.origin[sizeof h.origin - 1] != '\0')
    return std::nullopt;
  if (h.file_records < 0 || h.path_count < 0 || h.path_count > h.file_records || h.record_count < 0 ||
      h.record_count > h.file_records)
    return std::nullopt;
  const auto record = [&](std::int32_t r) { return r >= 0 && r < h.file_records; };
  // This also refuses a head with no file records, since no walk_end can then be in range.
  if (!record(h.walk_end) || !(h.last_chain_record == 0 || record(h.last_chain_record))) return std::nullopt;
  for (const std::int32_t r : h.class_first) {
    if (r != 0 && !record(r)) return std::nullopt;
  }
  for (const std::int32_t r : h.class_last) {
    if (r != 0 && !record(r)) return std::nullopt;
  }
  const std::uint64_t path_blocks = blocks(static_cast<std::uint64_t>(h.path_count), kPathBlock);
  const std::uint64_t dir_blocks = blocks(h.dir_count, kDirBlock);
  // The head's check does not show that its offsets fit these bytes. The later block and entry
  // reads rely on these tests and do not compare their offsets with the file's length again.
  if (!inside(h.path_at, static_cast<std::uint64_t>(h.path_count), 4, n) ||
      !inside(h.path_checks_at, path_blocks, 8, n) || !inside(h.dir_at, h.dir_count, sizeof(DirEntry), n) ||
      !inside(h.dir_first_at, dir_blocks, 4, n) || !inside(h.dir_checks_at, dir_blocks, 8, n) ||
      !inside(h.postings_at, h.postings_bytes, 1, n))
    return std::nullopt;
  // The first keys are checked whole here because a key lookup starts from them, before it has
  // chosen a block.
  if (check_of(bytes + h.dir_first_at, dir_blocks * 4) != h.dir_first_check) return std::nullopt;
  v.path_checked_.assign(path_blocks, Checked::Not);
  v.dir_checked_.assign(dir_blocks, Checked::Not);
  return v;
}

store::ChainIndex IndexView::chain() const {
  store::ChainIndex c;
  std::copy(std::begin(head_.class_first), std::end(head_.class_first), c.class_first.begin());
  std::copy(std::begin(head_.class_last), std::end(head_.class_last), c.class_last.begin());
  c.record_count = head_.record_count;
  c.last_chain_record = head_.last_chain_record;
  return c;
}

bool IndexView::block_good(std::vector<Checked>& seen, std::uint64_t b, std::uint64_t at, std::uint64_t bytes,
                           std::uint64_t check_at) const {
  // Callers must pass the same range for the same block, the short last one included, since a
  // later caller gets the verdict reached with the first one's range.
  if (seen[b] == Checked::Not) {
    const bool good = check_of(bytes_ + at, bytes, b) == read_at<std::uint64_t>(bytes_, check_at + b * 8);
    seen[b] = good ? Checked::Good : Checked::Bad;
  }
  return seen[b] == Checked::Good;
}

std::optional<std::int32_t> IndexView::find_on_path(std::int32_t record) const {
  const auto count = static_cast<std::uint64_t>(head_.path_count);
  if (count == 0) return -1;
  const std::uint64_t blocks = (count + kPathBlock - 1) / kPathBlock;
  // A file written in chain order holds record n near position n - 1: the blocks are
  // looked at from there outwards.
  const std::uint64_t home = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(record, 1) - 1), count - 1) /
                             kPathBlock;
  // Odd steps look above home and even ones below, skipping what falls outside: with home 2 of 5
  // blocks the order is 2, 3, 1, 4, 0. Twice the number of blocks is enough steps to reach the far
  // end from either edge.
  for (std::uint64_t step = 0; step < 2 * blocks; ++step) {
    const std::uint64_t away = (step + 1) / 2;
    if (step % 2 == 1 ? home + away >= blocks : away > home) continue;
    const std::uint64_t b = step % 2 == 1 ? home + away : home - away;
    const std::uint64_t from = b * kPathBlock;
    const std::uint64_t n = std::min<std::uint64_t>(kPathBlock, count - from);
    // A bad block ends the search, because the record might stand in it and -1 would claim that
    // the path lacks it.
    if (!block_good(path_checked_, b, head_.path_at + from * 4, n * 4, head_.path_checks_at)) return std::nullopt;
    for (std::uint64_t i = 0; i < n; ++i) {
      if (read_at<std::int32_t>(bytes_, head_.path_at + (from + i) * 4) == record) return static_cast<std::int32_t>(from + i);
    }
  }
  return -1;
}

std::optional<std::int32_t> IndexView::path_at(std::int32_t pos) const {
  if (pos < 0 || pos >= head_.path_count) return std::nullopt;
  const std::uint64_t b = static_cast<std::uint64_t>(pos) / kPathBlock;
  const std::uint64_t from = b * kPathBlock;
  const std::uint64_t n = std::min<std::uint64_t>(kPathBlock, static_cast<std::uint64_t>(head_.path_count) - from);
  if (!block_good(path_checked_, b, head_.path_at + from * 4, n * 4, head_.path_checks_at)) return std::nullopt;
  const auto r = read_at<std::int32_t>(bytes_, head_.path_at + static_cast<std::uint64_t>(pos) * 4);
  // A matching check shows that the bytes are as written, not that the number is in range, so a
  // record outside the file is refused before a caller can read it.
  if (r < 0 || r >= head_.file_records) return std::nullopt;
  return r;
}

std::optional<IndexView::Place> IndexView::place_of(std::uint32_t key) const {
  const std::uint64_t dir_blocks = blocks(head_.dir_count, kDirBlock);
  // The last block whose first key is not above `key` (the first block when none is).
  std::uint64_t lo = 0, hi = dir_blocks;
  // Leaves in lo the number of blocks whose first key is at most `key`. With first keys 10, 50 and
  // 90, key 60 gives lo 2 and so block 1, while key 5 gives lo 0 and block 0.
  while (lo < hi) {
    const std::uint64_t mid = (lo + hi) / 2;
    if (read_at<std::uint32_t>(bytes_, head_.dir_first_at + mid * 4) <= key)
      lo = mid + 1;
    else
      hi = mid;
  }
  const std::uint64_t b = lo == 0 ? 0 : lo - 1;
  // An empty directory has no block to check; entry_at finds no entry at this place.
  if (b >= dir_blocks) return Place{b, 0};
  const std::uint64_t from = b * kDirBlock;
  const std::uint64_t n = std::min<std::uint64_t>(kDirBlock, head_.dir_count - from);
  const std::uint64_t at = head_.dir_at + from * sizeof(DirEntry);
  // The block must also open with the key that led to it, or the search above chose by a key the
  // directory does not hold there.
  if (!block_good(dir_checked_, b, at, n * sizeof(DirEntry), head_.dir_checks_at) ||
      read_at<DirEntry>(bytes_, at).key != read_at<std::uint32_t>(bytes_, head_.dir_first_at + b * 4))
    return std::nullopt;
  std::uint64_t l = 0, r = n;
  while (l < r) {
    const std::uint64_t mid = (l + r) / 2;
    if (read_at<DirEntry>(bytes_, at + mid * sizeof(DirEntry)).key < key)
      l = mid + 1;
    else
      r = mid;
  }
  // The entry equals n when `key` is above the whole block. For a single key that means absent, as
  // the next block starts higher; a range goes on into that block.
  return Place{b, l};
}

// Entry `entry` of block `block`, its block checked; an entry past the last is none.
std::optional<DirEntry> IndexView::entry_at(std::uint64_t block, std::uint64_t entry) const {
  const std::uint64_t i = block * kDirBlock + entry;
  // The entry is tested by itself too: entry 256 of block 0 would otherwise name the first entry
  // of block 1.
  if (entry >= kDirBlock || i >= head_.dir_count) return std::nullopt;
  const std::uint64_t from = block * kDirBlock;
  const std::uint64_t n = std::min<std::uint64_t>(kDirBlock, head_.dir_count - from);
  const std::uint64_t at = head_.dir_at + from * sizeof(DirEntry);
  if (!block_good(dir_checked_, block, at, n * sizeof(DirEntry), head_.dir_checks_at)) return std::nullopt;
  return read_at<DirEntry>(bytes_, head_.dir_at + i * sizeof(DirEntry));
}

std::optional<DirEntry> IndexView::find(std::uint32_t key, bool& damaged) const {
  damaged = false;
  const std::optional<Place> p = place_of(key);
  if (!p) {
    damaged = true;
    return std::nullopt;
  }
  const std::optional<DirEntry> e = entry_at(p->block, p->entry);
  // The block passed its check in place_of, so no entry here means a place past the end, not
  // damage.
  if (!e || e->key != key) return std::nullopt;
  return e;
}

// Answered from the directory alone: the posting list is neither read nor checked, which lets a
// caller compare keys by length cheaply.
std::optional<std::uint32_t> IndexView::count(std::uint32_t key) const {
  bool damaged = false;
  const std::optional<DirEntry> e = find(key, damaged);
  if (damaged) return std::nullopt;
  return e ? e->count : 0;
}

bool IndexView::decode(const DirEntry& e, std::vector<std::uint32_t>& out) const {
  // Compared by subtraction, since at + bytes could wrap.
  if (e.at > head_.postings_bytes || e.bytes > head_.postings_bytes - e.at) return false;
  // A number takes at least one byte and positions do not repeat, so a larger count is damage;
  // this also bounds the reserve below.
  if (e.count > e.bytes || e.count > static_cast<std::uint32_t>(head_.path_count)) return false;
  const auto* p = bytes_ + head_.postings_at + e.at;
  const std::string_view list(reinterpret_cast<const char*>(p), e.bytes);
  if (list_check(e.key, e.count, list) != e.check) return false;
  out.reserve(out.size() + e.count);
  std::uint64_t pos = 0;
  std::size_t i = 0;
  for (std::uint32_t k = 0; k < e.count; ++k) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      // A number may take five bytes, the last at shift 28; a sixth is refused before the shift
      // can outgrow v.
      if (i >= e.bytes || shift > 28) return false;
      const std::uint8_t b = p[i++];
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    // The first number is the position plus one, each later one the step from the one before.
    if (v == 0) return false;
    // Positions 4, 9 and 10 are stored as 5, 5 and 1: pos runs 5, 10, 11 and one less is given
    // out. As steps are above zero, the list comes out strictly ascending.
    pos += v;
    if (pos > static_cast<std::uint64_t>(head_.path_count)) return false;
    out.push_back(static_cast<std::uint32_t>(pos - 1));
  }
  // Bytes left over mean that the count and the list disagree. After a failure `out` may hold part
  // of the list, so the caller must drop it.
  return i == e.bytes;
}

std::optional<std::vector<std::uint32_t>> IndexView::positions(std::uint32_t key) const {
  bool damaged = false;
  const std::optional<DirEntry> e = find(key, damaged);
  if (damaged) return std::nullopt;
  std::vector<std::uint32_t> out;
  if (e && !decode(*e, out)) return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint32_t>> IndexView::positions(std::uint32_t first, std::uint32_t last) const {
  const std::optional<Place> p = place_of(first);
  if (!p) return std::nullopt;
  std::vector<std::uint32_t> out;
  std::uint32_t before = 0;
  bool any = false;
  // The place may be one past a full block, so the step into the next block comes before the entry
  // is read.
  for (std::uint64_t b = p->block, i = p->entry;; ++i) {
    if (i == kDirBlock) {
      ++b;
      i = 0;
    }
    if (b * kDirBlock + i >= head_.dir_count) break;
    const std::optional<DirEntry> e = entry_at(b, i);
    // Keys ascend: one that does not is damage.
    if (!e || (any && e->key <= before)) return std::nullopt;
    if (e->key > last) break;
    before = e->key;
    any = true;
    if (e->key >= first && !decode(*e, out)) return std::nullopt;
  }
  // Lists of different keys can share positions: 3, 8 and 3, 5 arrive as 3, 8, 3, 5 and leave as
  // 3, 5, 8. Sorting comes first because unique drops equal neighbours only.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace cardindex

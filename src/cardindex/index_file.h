// The index file: what start-up's walk found (the chain tables and the chain's path)
// and, for every key of the cards on that path, the path positions of the cards that
// hold it. Every part is checked when it is read, so a damaged or foreign file is
// refused, never believed.
//
// Layout (little-endian, each part at a multiple of 8): the head; the path, one record
// number per position, with a check for each block of positions; the key directory,
// sorted by key, in blocks with a check each and the first key of each block; the
// posting lists, each the deltas of its positions as variable-length numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardindex/file_stamp.h"
#include "os/file_layer.h"
#include "store/chain_index.h"

namespace cardindex {

constexpr std::uint32_t kPathBlock = 4096;  // positions under one check
constexpr std::uint32_t kDirBlock = 256;    // directory entries under one check

struct Head {
  char magic[8];
  std::uint32_t version;
  std::uint32_t head_bytes;
  // The data file at the making, and when it was made.
  std::uint64_t dev, ino;
  std::int64_t size, mtime_ns, ctime_ns, made_ns;
  // What the walk found.
  std::int32_t file_records;
  std::int32_t path_count;
  std::int32_t walk_end;  // the record the walk ended on
  std::int32_t record_count;
  std::int32_t last_chain_record;
  std::int32_t class_first[102];
  std::int32_t class_last[101];
  std::uint32_t dir_count;
  std::uint32_t reserved;  // 0: no implicit padding, so the check covers every byte
  // Parts, as byte offsets from the start of the file.
  std::uint64_t path_at, path_checks_at, dir_at, dir_first_at, dir_checks_at, postings_at, postings_bytes;
  std::uint64_t total_bytes;
  std::uint64_t dir_first_check;  // over the first keys of the blocks
  // The data file's full path at the making, NUL-ended (empty when longer): an index
  // whose path names another file now, or none, is of no use any more.
  char origin[1024];
  std::uint64_t check;  // over the head up to here
};

static_assert(sizeof(Head) == 904 + 10 * 8 + 1024, "the head has no padding");

struct DirEntry {
  std::uint32_t key;
  std::uint32_t count;  // positions in the list
  std::uint64_t at;     // from postings_at
  std::uint32_t bytes;
  std::uint32_t check;  // over key, count and the list's bytes
};
static_assert(sizeof(DirEntry) == 24, "a directory entry has no padding");

// A check of bytes against accidental damage (not against a forger).
std::uint64_t check_of(const void* bytes, std::size_t n, std::uint64_t seed = 0);
std::uint32_t list_check(std::uint32_t key, std::uint32_t count, std::string_view list);

// Appends `v` as a variable-length number (7 bits a byte, low first).
void put_number(std::string& out, std::uint32_t v);

// What the builder hands the writer.
struct Contents {
  FileStamp stamp;
  std::string origin;
  std::int64_t made_ns = 0;
  std::int32_t file_records = 0;
  std::int32_t walk_end = 0;
  store::ChainIndex chain;
  std::vector<std::int32_t> path;
  std::vector<DirEntry> dir;  // sorted by key, `at` into `postings`, checks filled
  std::string postings;
};

// The whole index file.
std::string serialize(const Contents& c);

// An index file mapped for reading, its head and the first keys checked. The mapping's
// faults are caught (os/caught_pages.h): what is read of a file cut or changed under the
// view is zeros, which fail the checks, and intact() confirms what was read.
class IndexView {
 public:
  // Nothing when the file is missing, unreadable, or fails a check of its head.
  static std::optional<IndexView> of_file(os::FileLayer& fs, const std::string& path);
  // The same on bytes in memory (they must outlive the view).
  static std::optional<IndexView> over(const std::uint8_t* bytes, std::size_t n);

  const Head& head() const { return head_; }
  // Everything read from the file so far was its bytes: no page faulted and the file
  // still holds them all. One size call.
  bool intact() const;
  store::ChainIndex chain() const;

  // The record at path position `pos`; nothing where its block fails its check.
  std::optional<std::int32_t> path_at(std::int32_t pos) const;
  // The path position of record `record`: -1 when the path does not hold it; nothing
  // where a block fails its check. Reads the path block by block.
  std::optional<std::int32_t> find_on_path(std::int32_t record) const;
  // The number of positions listed under `key` (0 when none); nothing on damage.
  std::optional<std::uint32_t> count(std::uint32_t key) const;
  // The positions listed under `key`, ascending; empty when none; nothing on damage.
  std::optional<std::vector<std::uint32_t>> positions(std::uint32_t key) const;
  // The positions listed under any key from `first` to `last`, ascending, each once.
  std::optional<std::vector<std::uint32_t>> positions(std::uint32_t first, std::uint32_t last) const;

 private:
  struct Mapping;
  std::optional<DirEntry> find(std::uint32_t key, bool& damaged) const;
  // The block that holds `key` if any entry does (the last whose first key is not above
  // it), and the place of the first entry at or above `key` within it; nothing on damage.
  struct Place {
    std::uint64_t block, entry;
  };
  std::optional<Place> place_of(std::uint32_t key) const;
  std::optional<DirEntry> entry_at(std::uint64_t block, std::uint64_t entry) const;
  bool decode(const DirEntry& e, std::vector<std::uint32_t>& out) const;
  // Whether block b of a part passed its check: each block is checked once.
  enum class Checked : std::uint8_t { Not, Good, Bad };
  bool block_good(std::vector<Checked>& seen, std::uint64_t b, std::uint64_t at, std::uint64_t bytes,
                  std::uint64_t check_at) const;

  std::shared_ptr<Mapping> map_;
  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  Head head_{};
  mutable std::vector<Checked> path_checked_, dir_checked_;
};

}  // namespace cardindex

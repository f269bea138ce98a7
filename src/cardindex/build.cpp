#include "cardindex/build.h"

#include <algorithm>
#include <cstring>

#include "cardindex/trigrams.h"
#include "search/fold.h"
#include "store/work_split.h"

namespace cardindex {
namespace {

// The posting lists of the keys of one share of the pieces, each list's numbers kept
// in a chain of small cells of one growing store.
class Lists {
 public:
  Lists() { grow(std::size_t{1} << 16); }

  // Position `pos` holds `key`: added once, however often the card holds it.
  void add(std::uint32_t key, std::uint32_t pos) {
    Slot& s = slot(key);
    if (s.last == pos + 1) return;
    put(s, pos + 1 - s.last);
    s.last = pos + 1;
    ++s.count;
  }
  // True when position `pos` was given `key`.
  bool has(std::uint32_t key, std::uint32_t pos) {
    const std::uint32_t* at = find(key);
    return at && slots_[*at].last == pos + 1;
  }

  struct Slot {
    std::uint32_t key = 0, count = 0, last = 0;
    std::uint32_t head = 0, tail = 0;  // cells; 0 for none
    std::uint8_t used = 0;             // bytes in the tail cell
  };
  static constexpr std::size_t kCellBytes = 12;
  struct Cell {
    std::uint8_t bytes[kCellBytes];
    std::uint32_t next;
  };
  const std::vector<Slot>& slots() const { return slots_; }
  // The numbers of a slot's list, appended to `out`.
  void append_list(const Slot& s, std::string& out) const {
    for (std::uint32_t c = s.head; c != 0; c = cells_[c].next) {
      const std::size_t n = c == s.tail ? s.used : kCellBytes;
      out.append(reinterpret_cast<const char*>(cells_[c].bytes), n);
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  static std::size_t hash(std::uint32_t key) { return (key * 0x9E3779B1u) >> 7; }

  const std::uint32_t* find(std::uint32_t key) const {
    for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
      if (table_[i] == kEmpty) return nullptr;
      if (slots_[table_[i]].key == key) return &table_[i];
    }
  }
  Slot& slot(std::uint32_t key) {
    for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
      if (table_[i] == kEmpty) {
        table_[i] = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{key});
        if (slots_.size() * 2 > table_.size()) {
          grow(table_.size() * 2);
        }
        return slots_.back();
      }
      if (slots_[table_[i]].key == key) return slots_[table_[i]];
    }
  }
  void grow(std::size_t size) {
    table_.assign(size, kEmpty);
    mask_ = size - 1;
    for (std::uint32_t s = 0; s < slots_.size(); ++s) {
      std::size_t i = hash(slots_[s].key) & mask_;
      while (table_[i] != kEmpty) i = (i + 1) & mask_;
      table_[i] = s;
    }
  }
  void put_byte(Slot& s, std::uint8_t b) {
    if (s.tail == 0 || s.used == kCellBytes) {
      if (cells_.empty()) cells_.emplace_back();  // cell 0 stands for none
      const auto c = static_cast<std::uint32_t>(cells_.size());
      cells_.push_back(Cell{{}, 0});
      if (s.tail) cells_[s.tail].next = c; else s.head = c;
      s.tail = c;
      s.used = 0;
    }
    cells_[s.tail].bytes[s.used++] = b;
  }
  void put(Slot& s, std::uint32_t v) {
    while (v >= 0x80) {
      put_byte(s, static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    put_byte(s, static_cast<std::uint8_t>(v));
  }

  std::vector<std::uint32_t> table_;
  std::size_t mask_ = 0;
  std::vector<Slot> slots_;
  std::vector<Cell> cells_;
};

bool is_plain(Field f) { return f == Field::Texts || f == Field::Note; }

// The pieces of every card on `path`, in `shares` lists, each made by a thread of its own:
// each thread reads every card and keeps the pieces of its own share, a piece's plain
// and folded keys in the same share. A folded piece is kept only where the plain text
// lacks it.
std::vector<Lists> gather_pieces(const std::uint8_t* records, const std::vector<std::int32_t>& path,
                                 std::size_t shares) {
  search::fold_tables();  // built before any thread looks at them
  std::vector<Lists> lists(shares);
  store::split_work(shares, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t share = begin; share < end; ++share) {
      Lists& own = lists[share];
      const auto mine = [&](std::uint32_t piece) { return (piece * 0x85EBCA6Bu >> 16) % shares == share; };
      for (std::size_t pos = 0; pos < path.size(); ++pos) {
        const store::RecordView rec(records + static_cast<std::size_t>(path[pos]) * store::kRecordSize);
        if (rec.kind() == store::kDeleted) continue;
        const auto p = static_cast<std::uint32_t>(pos);
        card_pieces(rec, [&](Field field, std::uint32_t piece) {
          if (!mine(piece)) return;
          if (is_plain(field)) {
            own.add(key_of(field, piece), p);
          } else if (!own.has(key_of(field == Field::TextsFolded ? Field::Texts : Field::Note, piece), p)) {
            own.add(key_of(field, piece), p);
          }
        });
      }
    }
  });
  return lists;
}

// The directory in key order into `c`, and the lists one after the other in that order.
void write_directory(const std::vector<Lists>& lists, Contents& c) {
  std::vector<std::uint64_t> order;  // key, share, slot
  for (std::size_t share = 0; share < lists.size(); ++share) {
    const auto& slots = lists[share].slots();
    for (std::size_t s = 0; s < slots.size(); ++s) {
      order.push_back(static_cast<std::uint64_t>(slots[s].key) << 32 | static_cast<std::uint64_t>(share) << 27 | s);
    }
  }
  std::sort(order.begin(), order.end());
  c.dir.reserve(order.size());
  std::string list;
  for (const std::uint64_t o : order) {
    const Lists& from = lists[(o >> 27) & 0x1F];
    const Lists::Slot& s = from.slots()[o & 0x7FFFFFF];
    list.clear();
    from.append_list(s, list);
    DirEntry e{};
    e.key = s.key;
    e.count = s.count;
    e.at = c.postings.size();
    e.bytes = static_cast<std::uint32_t>(list.size());
    e.check = list_check(e.key, e.count, list);
    c.dir.push_back(e);
    c.postings += list;
  }
}

}  // namespace

Contents build(const WalkFound& found) {
  Contents c;
  c.stamp = found.stamp;
  c.origin = found.origin;
  c.made_ns = found.made_ns;
  c.file_records = found.file_records;
  c.chain = found.chain;
  c.path = *found.path;
  c.walk_end = c.path.empty() ? 0 : c.path.back();
  write_directory(gather_pieces(found.records, c.path, store::work_threads()), c);
  return c;
}

}  // namespace cardindex

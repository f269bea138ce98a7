/*
 * Turns a Delta into one flat run of bytes and back, and tells whether it still fits a data file.
 * What serialize lays down (head, added pairs, changed positions, check) parse_delta reads in the
 * same order, so the two must change together. read_delta bounds the file's size before loading it
 * and leaves all judgement of the bytes to parse_delta. A delta that parses is only sound in
 * itself; delta_holds compares it with the data file's present stamp.
 */
#include "cardindex/delta.h"

#include <cstring>

#include "cardindex/index_file.h"

namespace cardindex {
namespace {

constexpr char kMagic[8] = {'M', 'O', 'G', 'D', 'E', 'L', 'T', '2'};

// The fixed part, then `count` entries of Added, `changed` positions, then the check
// over all before them.
struct Fixed {
  char magic[8];
  std::uint64_t base_check;
  std::uint64_t dev, ino;
  std::int64_t size, mtime_ns, ctime_ns, settled_ns;
  std::int32_t file_records, walk_end;
  std::int32_t record_count, last_chain_record;
  std::int32_t class_first[102];
  std::int32_t class_last[101];
  std::uint32_t count, changed;
};
// The fields take 64 + 16 + 812 + 8 = 900 bytes; alignment to 8 rounds that to 904, hence the last
// 4. The struct is written as it lies in memory, so its size is part of the format.
static_assert(sizeof(Fixed) == 8 * 8 + 4 * 4 + 4 * 203 + 8 + 4, "the delta's head has no padding");

}  // namespace

std::string serialize(const Delta& d) {
  Fixed f{};
  std::memcpy(f.magic, kMagic, sizeof kMagic);
  f.base_check = d.base_check;
  f.dev = d.stamp.dev;
  f.ino = d.stamp.ino;
  f.size = d.stamp.size;
  f.mtime_ns = d.stamp.mtime_ns;
  f.ctime_ns = d.stamp.ctime_ns;
  f.settled_ns = d.settled_ns;
  f.file_records = d.file_records;
  f.walk_end = d.walk_end;
  f.record_count = d.chain.record_count;
  f.last_chain_record = d.chain.last_chain_record;
  std::memcpy(f.class_first, d.chain.class_first.data(), sizeof f.class_first);
  std::memcpy(f.class_last, d.chain.class_last.data(), sizeof f.class_last);
  f.count = static_cast<std::uint32_t>(d.added.size());
  f.changed = static_cast<std::uint32_t>(d.changed.size());
  std::string out(reinterpret_cast<const char*>(&f), sizeof f);
  for (const Added& a : d.added) {
    out.append(reinterpret_cast<const char*>(&a.after), sizeof a.after);
    out.append(reinterpret_cast<const char*>(&a.record), sizeof a.record);
  }
  out.append(reinterpret_cast<const char*>(d.changed.data()), d.changed.size() * 4);
  const std::uint64_t check = check_of(out.data(), out.size());
  out.append(reinterpret_cast<const char*>(&check), sizeof check);
  return out;
}

std::optional<Delta> parse_delta(std::string_view bytes) {
  // At least 904 + 8 = 912 bytes, so that neither the copy of the head nor the step back to the
  // check leaves the buffer.
  if (bytes.size() < sizeof(Fixed) + 8) return std::nullopt;
  Fixed f{};
  std::memcpy(&f, bytes.data(), sizeof f);
  // The counts are bounded before anything is sized by them. With 2 added and 3 changed the length
  // must be exactly 904 + 16 + 12 + 8 = 940.
  if (std::memcmp(f.magic, kMagic, sizeof kMagic) != 0 || f.count > kMostAdded || f.changed > kMostAdded ||
      bytes.size() != sizeof f + std::size_t{f.count} * 8 + std::size_t{f.changed} * 4 + 8)
    return std::nullopt;
  std::uint64_t check = 0;
  std::memcpy(&check, bytes.data() + bytes.size() - 8, 8);
  if (check != check_of(bytes.data(), bytes.size() - 8)) return std::nullopt;
  Delta d;
  d.base_check = f.base_check;
  d.stamp = FileStamp{f.dev, f.ino, f.size, f.mtime_ns, f.ctime_ns, true};
  d.settled_ns = f.settled_ns;
  d.file_records = f.file_records;
  d.walk_end = f.walk_end;
  d.chain.record_count = f.record_count;
  d.chain.last_chain_record = f.last_chain_record;
  std::memcpy(d.chain.class_first.data(), f.class_first, sizeof f.class_first);
  std::memcpy(d.chain.class_last.data(), f.class_last, sizeof f.class_last);
  d.added.resize(f.count);
  const char* at = bytes.data() + sizeof f;
  for (Added& a : d.added) {
    std::memcpy(&a.after, at, 4);
    std::memcpy(&a.record, at + 4, 4);
    at += 8;
  }
  d.changed.resize(f.changed);
  // (An empty list has no storage to copy into: memcpy may not be given its null.)
  if (!d.changed.empty()) std::memcpy(d.changed.data(), at, d.changed.size() * 4);
  // Strictly rising: 3, 7, 7 is refused for its duplicate.
  for (std::size_t i = 1; i < d.changed.size(); ++i) {
    if (d.changed[i] <= d.changed[i - 1]) return std::nullopt;
  }
  // A record out of the file, or the list out of chain order, is damage.
  for (std::size_t i = 0; i < d.added.size(); ++i) {
    // Equal `after` values may follow one another: 5, 5, 9 passes, 5, 9, 7 does not.
    const Added& a = d.added[i];
    if (a.record <= 0 || a.record >= d.file_records || (i > 0 && a.after < d.added[i - 1].after)) return std::nullopt;
  }
  if (d.walk_end <= 0 || d.walk_end >= d.file_records) return std::nullopt;
  return d;
}

std::optional<Delta> read_delta(os::FileLayer& fs, const std::string& path) {
  int h = -1;
  if (fs.open(path, os::OpenMode::ReadOnly, h) != 0) return std::nullopt;
  std::string bytes;
  std::int64_t size = 0;
  // 12 is 8 bytes for an added entry and 4 for a changed position, both lists at their fullest.
  bool good = fs.size(h, size) == 0 && size >= 0 && size <= static_cast<std::int64_t>(sizeof(Fixed) + kMostAdded * 12 + 8);
  if (good) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    good = fs.read_at(h, 0, bytes.data(), bytes.size(), got) == 0 && got == bytes.size();
  }
  fs.close(h);
  if (!good) return std::nullopt;
  return parse_delta(bytes);
}

bool delta_holds(const Delta& d, const FileStamp& now) {
  FileStamp named = d.stamp;
  // The flag is not stored in the delta, so it is taken from `now` and tested by itself below.
  named.change_time_kept = now.change_time_kept;
  // Both times must lie strictly before settled_ns: a later write could share a time equal to it
  // and leave the stamp unchanged.
  return named == now && now.change_time_kept && granularity_ns(now) < 1'000'000'000 &&
         now.mtime_ns < d.settled_ns && now.ctime_ns < d.settled_ns;
}

}  // namespace cardindex

/*
 * Writes backups as folders and reads them back from their descriptions. Both kinds of backup run
 * through make, which names the owner, takes a number, lets a callback put the files into a hidden
 * folder, writes the description and renames the folder to its number. The sequence file is shared
 * state: take_sequence raises it before the backup's files are written, and give_back_sequence
 * lowers it again for a change that never happened. list_backups accepts only what
 * read_description can parse, so that parser must agree with the text that description writes.
 */
#include "backup/backup_set.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "backup/backup_place.h"

namespace backup {
namespace {

constexpr const char* kDescriptionFile = "info";
constexpr const char* kSequenceFile = "sequence";
// The leading dot keeps list_backups from reading such a folder, and remove_unfinished finds
// leftovers by this prefix.
constexpr const char* kMakingPrefix = ".making-";

// One key and its values per line. The reader splits at white space, so a reason of two words
// would come back as its first word.
std::string description(const Backup& b) {
  std::string text = "sequence " + std::to_string(b.sequence) + "\ntime " + std::to_string(b.time) + "\ncards " +
                     std::to_string(b.cards) + "\nreason " + b.reason + "\nkind " +
                     (b.kind == Kind::Full ? "full" : "changes") + "\n";
  if (b.kind == Kind::Changes) text += "size " + std::to_string(b.old_size) + "\n";
  for (const KeptFile& f : b.files) {
    text += "file " + f.name + " " + std::to_string(f.sum.bytes) + " " + sum_text(f.sum.sum) + "\n";
  }
  for (const std::string& name : b.absent) text += "absent " + name + "\n";
  return text;
}

// A name a backup may hold: one of the folder's files, or the old records.
bool kept_name(const std::string& name) {
  if (name == kBeforeFile) return true;
  return std::any_of(kKeptFiles.begin(), kKeptFiles.end(), [&](const char* k) { return name == k; });
}

// Answers false for a bad kind, name or number and for a missing time; b may then be half filled,
// and the caller drops it. A sum of 16 characters with no hexadecimal digit at its start throws
// std::invalid_argument, which list_backups catches as a logic_error.
bool read_description(const std::string& text, Backup& b) {
  std::istringstream in(text);
  std::string key;
  bool timed = false;
  while (in >> key) {
    if (key == "sequence") {
      in >> b.sequence;
    } else if (key == "time") {
      timed = static_cast<bool>(in >> b.time);
    } else if (key == "cards") {
      in >> b.cards;
    } else if (key == "reason") {
      in >> b.reason;
    } else if (key == "kind") {
      std::string kind;
      in >> kind;
      if (kind != "full" && kind != "changes") return false;
      b.kind = kind == "full" ? Kind::Full : Kind::Changes;
    } else if (key == "size") {
      in >> b.old_size;
    } else if (key == "file") {
      KeptFile f;
      std::string hex;
      in >> f.name >> f.sum.bytes >> hex;
      if (!in || hex.size() != 16 || !kept_name(f.name)) return false;
      f.sum.sum = std::stoull(hex, nullptr, 16);
      b.files.push_back(f);
    } else if (key == "absent") {
      std::string name;
      in >> name;
      if (!kept_name(name)) return false;
      b.absent.push_back(name);
    } else {
      std::string ignored;
      std::getline(in, ignored);
    }
    // A value that is missing or does not parse fails the stream; one that merely ends at the end
    // of the text does not.
    if (!in) return false;
  }
  return timed;
}

// The folder name of backup number `sequence`: digits that sort as the numbers do.
std::string sequence_name(std::int64_t sequence) {
  char name[32];
  // Backup 42 becomes 0000000042; the buffer also holds the longest 64-bit number.
  std::snprintf(name, sizeof name, "%010lld", static_cast<long long>(sequence));
  return name;
}

// Takes the next sequence number of `backup_folder` for a backup about to be made: a
// number once given is never given again, also when the backup it was for failed.
std::int64_t take_sequence(os::FileLayer& fs, const std::string& backup_folder) {
  std::int64_t last = last_sequence(fs, backup_folder);
  // The listed backups count too, in case the sequence file is lost or lags: with 3 in the file
  // and a backup 7 in the folder, the next is 8.
  for (const Backup& b : list_backups(fs, backup_folder)) last = std::max(last, b.sequence);
  replace_small_file(fs, backup_folder + "/" + kSequenceFile, std::to_string(last + 1) + "\n");
  sync_folder(fs, backup_folder);
  return last + 1;
}

void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(static_cast<unsigned char>(v >> (8 * i)));
}
// Needs eight bytes from `at`. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended over the higher ones.
std::uint64_t get_u64(const std::string& in, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return v;
}

// The bytes the backup at `path` takes: each file it holds counted whole, also where a
// clone shares its blocks.
std::int64_t space_of(os::FileLayer& fs, const std::string& path) {
  std::int64_t bytes = 0;
  std::vector<std::string> names;
  if (fs.list_folder(path, names) != 0) return 0;
  for (const std::string& name : names) {
    if (const std::optional<os::FileInfo> f = look(fs, path + "/" + name)) bytes += f->bytes;
  }
  return bytes;
}

// Builds a backup under a temporary name in `backup_folder` by `fill`, which puts its
// files into the folder given and tells them in `b`; then names it by its sequence.
template <class Fill>
Backup make(os::FileLayer& fs, const std::string& backup_folder, const std::string& folder, Backup b, Fill&& fill) {
  make_folders(fs, backup_folder);
  // A backup folder that names another path throws here, before a number is used up.
  claim(fs, backup_folder, folder);
  b.sequence = take_sequence(fs, backup_folder);
  const std::string name = sequence_name(b.sequence);
  const std::string making = backup_folder + "/" + kMakingPrefix + name + "-" + std::to_string(::getpid());
  // A run that ended early may have left a folder of the same number and process id.
  remove_tree(fs, making);
  try {
    make_folders(fs, making);
    fill(making, b);
    // Written after fill, since it lists the sums that fill gathered.
    write_new_file(fs, making + "/" + kDescriptionFile, description(b));
    // The content must be durable before the rename, or a crash could leave a numbered folder with
    // files missing; the later sync of backup_folder makes the new name itself durable.
    sync_folder(fs, making);
    b.path = backup_folder + "/" + name;
    if (int rc = fs.rename(making, b.path)) throw Failure(rc, b.path);
    sync_folder(fs, backup_folder);
  } catch (...) {
    remove_tree(fs, making);
    throw;
  }
  b.space = space_of(fs, b.path);
  return b;
}

}  // namespace

std::int64_t last_sequence(os::FileLayer& fs, const std::string& backup_folder) {
  const std::string path = backup_folder + "/" + kSequenceFile;
  if (!exists(fs, path)) return 0;
  try {
    // Text that is no number, or too large for 64 bits, throws a logic_error and counts as 0;
    // take_sequence then relies on the listed backups.
    return std::stoll(read_small_file(fs, path));
  } catch (const std::logic_error&) {
    return 0;
  }
}

void give_back_sequence(os::FileLayer& fs, const std::string& backup_folder, std::int64_t last) noexcept {
  try {
    // With last 7, the file must say 8 and no folder 0000000008 may exist. A higher number means
    // another backup was begun since, and lowering it would hand out that number twice.
    if (last_sequence(fs, backup_folder) != last + 1) return;
    if (exists(fs, backup_folder + "/" + sequence_name(last + 1))) return;
    replace_small_file(fs, backup_folder + "/" + kSequenceFile, std::to_string(last) + "\n");
  } catch (...) {
  }
}

std::vector<Backup> list_backups(os::FileLayer& fs, const std::string& backup_folder) {
  std::vector<Backup> found;
  std::vector<std::string> names;
  if (fs.list_folder(backup_folder, names) != 0) return found;
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.' || name == kFolderNameFile || name == kSequenceFile) continue;
    Backup b;
    b.path = backup_folder + "/" + name;
    try {
      if (!read_description(read_small_file(fs, b.path + "/" + kDescriptionFile), b)) continue;
    } catch (const Failure&) {
      continue;
    } catch (const std::logic_error&) {
      continue;
    }
    b.space = space_of(fs, b.path);
    found.push_back(b);
  }
  // Backups made before they were numbered (sequence 0) are older than any numbered one.
  std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
    if (a.sequence != b.sequence) return a.sequence > b.sequence;
    return a.time != b.time ? a.time > b.time : a.path > b.path;
  });
  return found;
}

Backup make_backup(os::FileLayer& fs, const std::string& backup_folder, const std::string& folder,
                   const std::string& data_path, bool link_data, Clock::time_point when, std::int32_t cards,
                   const std::string& reason) {
  Backup b;
  b.time = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  b.cards = cards;
  b.reason = reason;
  return make(fs, backup_folder, folder, b, [&](const std::string& making, Backup& out) {
    for (const char* file : kKeptFiles) {
      const std::string to = making + "/" + file;
      // The data file comes from data_path, which need not lie in `folder`; one that is missing
      // fails the backup, while a missing definition file is left out.
      if (file == kDataFile) {
        out.files.push_back({file, link_data ? link_or_copy(fs, data_path, to) : copy_file(fs, data_path, to)});
      } else if (const std::string from = folder + "/" + file; exists(fs, from)) {
        out.files.push_back({file, copy_file(fs, from, to)});
      }
    }
  });
}

Backup make_changes_backup(os::FileLayer& fs, const std::string& backup_folder, const std::string& folder,
                           const os::BeforeImages& images, Clock::time_point when, std::int32_t cards,
                           const std::string& reason) {
  Backup b;
  b.time = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  b.cards = cards;
  b.reason = reason;
  b.kind = Kind::Changes;
  b.old_size = images.old_size;
  return make(fs, backup_folder, folder, b, [&](const std::string& making, Backup& out) {
    std::string records;
    // A record of 3 bytes takes 19 here: 8 for the offset, 8 for the length, then the bytes.
    for (const auto& [offset, bytes] : images.records) {
      put_u64(records, static_cast<std::uint64_t>(offset));
      put_u64(records, bytes.size());
      records += bytes;
    }
    write_new_file(fs, making + "/" + std::string(kBeforeFile), records);
    out.files.push_back({std::string(kBeforeFile), FileSum{static_cast<std::int64_t>(records.size()),
                                                           checksum(records)}});
    std::set<std::string> done;
    for (const auto& [name, contents] : images.files) {
      // A change that replaces a file twice keeps it as it was first.
      if (!kept_name(name) || name == kDataFile || !done.insert(name).second) continue;
      if (!contents) {
        out.absent.push_back(name);
        continue;
      }
      write_new_file(fs, making + "/" + name, *contents);
      out.files.push_back({name, FileSum{static_cast<std::int64_t>(contents->size()), checksum(*contents)}});
    }
  });
}

std::vector<std::pair<std::int64_t, std::string>> read_before_records(const std::string& bytes) {
  std::vector<std::pair<std::int64_t, std::string>> records;
  std::size_t at = 0;
  while (at + 16 <= bytes.size()) {
    const std::uint64_t offset = get_u64(bytes, at);
    const std::uint64_t n = get_u64(bytes, at + 8);
    at += 16;
    // `at` never passes the size here, so the subtraction cannot wrap, as at + n could with a
    // damaged length. A record cut short ends the reading and those before it are still answered:
    // of 40 bytes, a first record of 3 ends at 19, and a second claiming 10 has only 5 left.
    if (n > bytes.size() - at) break;
    records.emplace_back(static_cast<std::int64_t>(offset), bytes.substr(at, n));
    at += n;
  }
  return records;
}

void remove_unfinished(os::FileLayer& fs, const std::string& backup_folder, std::int64_t before_ns) {
  for (const std::string& name : folder_names(fs, backup_folder)) {
    if (name.rfind(kMakingPrefix, 0) != 0 && name.rfind(kRestoringPrefix, 0) != 0) continue;
    const std::string path = backup_folder + "/" + name;
    // The time spares a folder that may still be being filled: one changed at before_ns or later
    // stays.
    if (const std::optional<os::FileInfo> f = look(fs, path); f && f->changed_ns < before_ns) remove_tree(fs, path);
  }
}

}  // namespace backup

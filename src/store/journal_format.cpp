/*
 * Turns a change's journal into bytes and back. Each segment is a fixed head (magic, payload
 * length, checksum) followed by tagged entries, and a journal is segments laid end to end, the
 * first of which carries the description of the data file. Reading checks a segment as a whole
 * before its entries count, and stops at the first that is cut short or damaged, keeping what the
 * earlier ones gave. The writer and read_payload must agree on tags, field widths and order.
 */
#include "store/journal_format.h"

#include <array>
#include <cstring>

namespace store {
namespace {

constexpr std::string_view kMagic = "QAJRNL01";
// Magic, payload length and checksum, 20 bytes. A first segment with only an H entry has a payload
// of 1 + 1 + 8 + 8 + 8 = 26 bytes, so 46 in all.
constexpr std::size_t kSegmentHead = 8 + 8 + 4;

// Lowest byte first whatever the machine's own order: 0x0102 in 2 bytes becomes 02 01.
void put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_file(std::string& out, char tag, const JournalFile& f) {
  out.push_back(tag);
  put(out, f.name.size(), 2);
  out += f.name;
  // The flag tells a file that was not there from an empty one, since both are written with length
  // 0.
  out.push_back(f.contents ? 1 : 0);
  const std::string_view c = f.contents ? std::string_view(*f.contents) : std::string_view();
  put(out, c.size(), 4);
  out += c;
}

// Reads from a payload; every read past its end makes it bad.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return at_ >= s_.size(); }
  bool bad() const { return bad_; }
  std::uint64_t num(int bytes) {
    // at_ never passes the end, so the subtraction cannot wrap, while adding a huge length to at_
    // could.
    if (s_.size() - at_ < static_cast<std::size_t>(bytes)) return fail();
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(s_[at_ + static_cast<std::size_t>(i)])} << (8 * i);
    at_ += static_cast<std::size_t>(bytes);
    return v;
  }
  std::string bytes(std::uint64_t n) {
    if (s_.size() - at_ < n) {
      fail();
      return {};
    }
    std::string out(s_.substr(at_, static_cast<std::size_t>(n)));
    at_ += static_cast<std::size_t>(n);
    return out;
  }
  JournalFile file() {
    JournalFile f;
    f.name = bytes(num(2));
    const bool there = num(1) != 0;
    std::string c = bytes(num(4));
    if (there) f.contents = std::move(c);
    return f;
  }

 private:
  // Moving to the end makes done() true and later nonempty reads fail too, so callers can read
  // several fields and test bad() once.
  std::uint64_t fail() {
    bad_ = true;
    at_ = s_.size();
    return 0;
  }
  std::string_view s_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

// False where the payload does not read as entries to its end.
bool read_payload(std::string_view payload, bool first, JournalContents& into) {
  // On failure `into` may already hold some entries, so the caller must pass a copy it can throw
  // away.
  Reader r(payload);
  bool head_seen = false;
  while (!r.done() && !r.bad()) {
    const auto tag = static_cast<char>(r.num(1));
    switch (tag) {
      case 'H':
        if (!first || head_seen) return false;
        head_seen = true;
        into.head.present = r.num(1) != 0;
        into.head.id.dev = r.num(8);
        into.head.id.ino = r.num(8);
        into.head.size = static_cast<std::int64_t>(r.num(8));
        break;
      case 'F':
        if (!first || !head_seen || into.head.folder) return false;
        // Braces evaluate left to right, so dev is read before ino, as they were written.
        into.head.folder = os::FileId{r.num(8), r.num(8)};
        into.head.mtime_ns = static_cast<std::int64_t>(r.num(8));
        break;
      case 'R': {
        if (first && !head_seen) return false;
        const auto offset = static_cast<std::int64_t>(r.num(8));
        std::string b = r.bytes(r.num(4));
        into.records.emplace_back(offset, std::move(b));
        break;
      }
      case 'U':
      case 'D':
        if (first && !head_seen) return false;
        (tag == 'U' ? into.undo : into.redo).push_back(r.file());
        break;
      default: return false;
    }
  }
  // An empty payload is refused as a first segment, for want of a head, but accepted as a later
  // one.
  return !r.bad() && (!first || head_seen);
}

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  // The cast keeps a byte of 0x80 or more from being sign-extended.
  for (const char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Pass head for the first segment and null for those appended after it: the reader refuses an H or
// F entry in a later one.
std::string journal_segment(const JournalHead* head, const std::vector<std::pair<std::int64_t, std::string>>& records,
                            const std::vector<JournalFile>& undo, const std::vector<JournalFile>& redo) {
  std::string payload;
  if (head) {
    payload.push_back('H');
    put(payload, head->present ? 1 : 0, 1);
    put(payload, head->id.dev, 8);
    put(payload, head->id.ino, 8);
    put(payload, static_cast<std::uint64_t>(head->size), 8);
    if (head->folder) {
      payload.push_back('F');
      put(payload, head->folder->dev, 8);
      put(payload, head->folder->ino, 8);
      put(payload, static_cast<std::uint64_t>(head->mtime_ns), 8);
    }
  }
  for (const auto& [offset, b] : records) {
    payload.push_back('R');
    put(payload, static_cast<std::uint64_t>(offset), 8);
    put(payload, b.size(), 4);
    payload += b;
  }
  for (const JournalFile& f : undo) put_file(payload, 'U', f);
  for (const JournalFile& f : redo) put_file(payload, 'D', f);
  std::string out(kMagic);
  put(out, payload.size(), 8);
  put(out, crc32(payload), 4);
  out += payload;
  return out;
}

std::optional<JournalContents> read_journal(std::string_view bytes) {
  JournalContents c;
  bool first = true;
  while (bytes.size() >= kSegmentHead && bytes.substr(0, kMagic.size()) == kMagic) {
    Reader head(bytes.substr(kMagic.size(), 12));
    const std::uint64_t n = head.num(8);
    const auto sum = static_cast<std::uint32_t>(head.num(4));
    // Tested before substr, which would quietly shorten the payload of a segment whose end was not
    // written.
    if (bytes.size() - kSegmentHead < n) break;
    const std::string_view payload = bytes.substr(kSegmentHead, static_cast<std::size_t>(n));
    if (crc32(payload) != sum) break;
    // Entries are added to a copy, so a segment that fails halfway leaves c with whole segments
    // only.
    JournalContents more = c;
    if (!read_payload(payload, first, more)) break;
    c = std::move(more);
    first = false;
    bytes.remove_prefix(kSegmentHead + static_cast<std::size_t>(n));
  }
  // Without one good first segment there is no head, and so no journal to report.
  if (first) return std::nullopt;
  return c;
}

}  // namespace store

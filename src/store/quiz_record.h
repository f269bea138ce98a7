// The 340-byte record of the data file QA.QAF.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/card_code.h"
#include "text/short_string.h"

namespace store {

constexpr int kRecordSize = 340;

enum RecordKind : std::uint8_t {
  kHeader = 1,
  kCard = 2,
  kEndMarker = 3,
  kDeleted = 4,
};

struct QuizRecord {
  std::uint8_t kind = 0;               // offset 0
  std::array<std::uint8_t, 3> pad1{};  // 1..3
  std::int32_t spare_link = 0;         // 4
  std::int32_t next = 0;               // 8
  text::ShortString<10> note;          // 12; in the header: the reserved field
  std::uint8_t pad2 = 0;               // 23
  std::int16_t code = 0;               // 24: class * 10 + attribute
  text::ShortString<6> title_key;      // 26
  text::ShortString<128> subject;      // 33; in the header: the saved column widths
  text::ShortString<175> body;         // 162
  std::array<std::uint8_t, 2> pad3{};  // 338

  using Bytes = std::array<std::uint8_t, kRecordSize>;
  static QuizRecord decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;
  Bytes encoded() const {
    Bytes b{};
    encode(b.data());
    return b;
  }

  CardCode card_code() const { return CardCode(code); }
  void set_code(CardCode c) { code = c.raw(); }
  // Class and attribute of the record: 0 and 0 for a code below 10.
  int record_class() const { return card_code().record_class(); }
  int attribute() const { return card_code().attribute(); }

  // The four texts set to their blank values (10, 6, 128 and 175 spaces).
  void blank_texts() {
    note.assign_blank();
    title_key.assign_blank();
    subject.assign_blank();
    body.assign_blank();
  }
};

// On a little-endian machine the record's fields lie in memory exactly where they lie
// on disk, so a record is taken and given with one copy instead of field by field.
inline constexpr bool kRecordAsOnDisk =
    std::endian::native == std::endian::little && sizeof(QuizRecord) == kRecordSize &&
    offsetof(QuizRecord, spare_link) == 4 && offsetof(QuizRecord, next) == 8 && offsetof(QuizRecord, note) == 12 &&
    offsetof(QuizRecord, pad2) == 23 && offsetof(QuizRecord, code) == 24 && offsetof(QuizRecord, title_key) == 26 &&
    offsetof(QuizRecord, subject) == 33 && offsetof(QuizRecord, body) == 162 && offsetof(QuizRecord, pad3) == 338;

// A record as it lies in the file (340 bytes, little-endian), read where it lies: the
// walks test kind, code, next and the texts of most records without copying them.
// Every reading gives what QuizRecord::decode would give for the field.
class RecordView {
 public:
  explicit RecordView(const std::uint8_t* bytes) : b_(bytes) {}

  const std::uint8_t* bytes() const { return b_; }
  std::uint8_t kind() const { return b_[0]; }
  std::int32_t next() const { return i32(8); }
  std::int16_t code() const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(b_[24] | b_[25] << 8)); }
  CardCode card_code() const { return CardCode(code()); }
  std::string_view note() const { return text(12, 10); }
  std::string_view title_key() const { return text(26, 6); }
  std::string_view subject() const { return text(33, 128); }
  std::string_view body() const { return text(162, 175); }

 private:
  std::int32_t i32(int at) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b_[at]) | static_cast<std::uint32_t>(b_[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(b_[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(b_[at + 3]) << 24);
  }
  // A length byte beyond the capacity (a damaged record) reads as full, as ShortString does.
  std::string_view text(int at, std::size_t capacity) const {
    return {reinterpret_cast<const char*>(b_ + at + 1), std::min<std::size_t>(b_[at], capacity)};
  }

  const std::uint8_t* b_;
};

}  // namespace store

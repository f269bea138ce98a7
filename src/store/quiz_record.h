// The 340-byte record of the data file QA.QAF.
#pragma once

#include <array>
#include <cstdint>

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

  // Class of the record: code div 10 for a code of 10 or more, else 0.
  int record_class() const { return code >= 10 ? code / 10 : 0; }
  // Attribute: code - 10 * class for a code of 10 or more, else 0.
  int attribute() const { return code >= 10 ? code - 10 * (code / 10) : 0; }

  // The four texts set to their blank values (10, 6, 128 and 175 spaces).
  void blank_texts() {
    note.assign_blank();
    title_key.assign_blank();
    subject.assign_blank();
    body.assign_blank();
  }
};

}  // namespace store

/*
 * Turns a record's 340 file bytes into a QuizRecord and back. Where the memory layout equals the
 * disk layout, both directions are a single copy; elsewhere they go field by field at fixed
 * offsets, little-endian. The two routes must agree, so a changed field or offset has to be
 * changed in decode, encode and the header's layout test together.
 */
#include "store/quiz_record.h"

#include <cstring>

namespace store {
namespace {

// Built from single bytes, so neither alignment nor the machine's byte order matters: 2C 01 00 00
// gives 300.
std::int32_t get_i32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
void put_i32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
  p[2] = static_cast<std::uint8_t>(u >> 16);
  p[3] = static_cast<std::uint8_t>(u >> 24);
}

// Takes the length byte unchecked and copies all N bytes, so what lies after the text survives a
// decode and encode.
template <std::size_t N>
void get_text(const std::uint8_t* p, text::ShortString<N>& s) {
  s.length = p[0];
  std::memcpy(s.bytes.data(), p + 1, N);
}
template <std::size_t N>
void put_text(std::uint8_t* p, const text::ShortString<N>& s) {
  p[0] = s.length;
  std::memcpy(p + 1, s.bytes.data(), N);
}

}  // namespace

QuizRecord QuizRecord::decode(const std::uint8_t* b) {
  QuizRecord r;
  if constexpr (kRecordAsOnDisk) {
    std::memcpy(static_cast<void*>(&r), b, kRecordSize);
    return r;
  }
  r.kind = b[0];
  std::memcpy(r.pad1.data(), b + 1, 3);
  r.spare_link = get_i32(b + 4);
  r.next = get_i32(b + 8);
  get_text(b + 12, r.note);
  r.pad2 = b[23];
  // Through 16 unsigned bits, so that FF FF becomes -1.
  r.code = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[24] | b[25] << 8));
  get_text(b + 26, r.title_key);
  get_text(b + 33, r.subject);
  get_text(b + 162, r.body);
  std::memcpy(r.pad3.data(), b + 338, 2);
  return r;
}

// Writes exactly kRecordSize bytes, paddings included; `b` must have room for them.
void QuizRecord::encode(std::uint8_t* b) const {
  if constexpr (kRecordAsOnDisk) {
    std::memcpy(b, static_cast<const void*>(this), kRecordSize);
    return;
  }
  b[0] = kind;
  std::memcpy(b + 1, pad1.data(), 3);
  put_i32(b + 4, spare_link);
  put_i32(b + 8, next);
  put_text(b + 12, note);
  b[23] = pad2;
  const auto c = static_cast<std::uint16_t>(code);
  b[24] = static_cast<std::uint8_t>(c);
  b[25] = static_cast<std::uint8_t>(c >> 8);
  put_text(b + 26, title_key);
  put_text(b + 33, subject);
  put_text(b + 162, body);
  std::memcpy(b + 338, pad3.data(), 2);
}

}  // namespace store

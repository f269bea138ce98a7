// Data files and records for the CSV tests, built and read as raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/scripted_host.h"
#include "store/chain_index.h"
#include "store/data_file.h"
#include "store/quiz_record.h"
#include "support/work_dir.h"

namespace csv_test {

// Both link fields get the same value, because expect_record_bytes() compares each of them with
// one expected number. The default of 1 points at the record right behind the header.
inline store::QuizRecord header(std::int32_t next = 1) {
  store::QuizRecord r;
  r.blank_texts();
  r.kind = store::kHeader;
  r.spare_link = r.next = next;
  return r;
}

// The number is the position the marker will have in the file, and it links one past itself:
// end_marker(5) stands as record 5 and links to 6. A different number builds a marker that does
// not fit its place.
inline store::QuizRecord end_marker(std::int32_t number) {
  store::QuizRecord r;
  r.blank_texts();
  r.kind = store::kEndMarker;
  r.spare_link = r.next = number + 1;
  return r;
}

// The code holds class times ten plus attribute, so 53 is class 5, attribute 3. The next link is a
// record number, which lets a test chain cards in an order other than the physical one.
inline store::QuizRecord card(std::int16_t code, const std::string& note, const std::string& title,
                              const std::string& subject, const std::string& body, std::int32_t next) {
  store::QuizRecord r;
  r.blank_texts();
  r.kind = store::kCard;
  r.spare_link = r.next = next;
  r.code = code;
  r.note.assign(note);
  r.title_key.assign(title);
  r.subject.assign(subject);
  r.body.assign(body);
  return r;
}

// Records are joined without separators, so a record's position in the vector is its number in the
// links.
inline std::string file_bytes(const std::vector<store::QuizRecord>& records) {
  std::string out;
  for (const store::QuizRecord& r : records) {
    const store::QuizRecord::Bytes b = r.encoded();
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

inline void write_data_file(const std::string& path, const std::vector<store::QuizRecord>& records) {
  testing_support::write_file(path, file_bytes(records));
}

inline std::vector<store::QuizRecord> read_records(const std::string& path) {
  const std::string bytes = testing_support::read_file(path);
  std::vector<store::QuizRecord> out;
  // A tail shorter than one record is left out without an error, so tests check the number of
  // records returned as well.
  for (std::size_t at = 0; at + store::kRecordSize <= bytes.size(); at += store::kRecordSize)
    out.push_back(store::QuizRecord::decode(reinterpret_cast<const std::uint8_t*>(bytes.data() + at)));
  return out;
}

// One record of a file checked at its byte offsets: kind, both links, code, and each text
// field as its length byte followed by the text.
struct Expected {
  int kind;
  std::int32_t next;
  std::int16_t code;
  std::string note, title_key, subject, body;
};

// Offsets are written as numbers instead of going through decode(), so an encoder and a decoder
// that are wrong in the same way still fail here. A failed ASSERT_GE leaves this helper but not
// the calling test.
inline void expect_record_bytes(const std::string& file, int n, const Expected& e) {
  SCOPED_TRACE("record " + std::to_string(n));
  const std::size_t base = static_cast<std::size_t>(n) * store::kRecordSize;
  ASSERT_GE(file.size(), base + store::kRecordSize);
  auto u8 = [&](std::size_t off) { return static_cast<unsigned char>(file[base + off]); };
  // Low byte first. The top byte is made unsigned before the shift, so a negative link does not
  // shift into the sign bit of an int.
  auto i32 = [&](std::size_t off) {
    return static_cast<std::int32_t>(u8(off) | u8(off + 1) << 8 | u8(off + 2) << 16 |
                                     static_cast<std::uint32_t>(u8(off + 3)) << 24);
  };
  auto text = [&](std::size_t off) { return file.substr(base + off + 1, u8(off)); };
  EXPECT_EQ(u8(0), e.kind);
  EXPECT_EQ(i32(4), e.next);
  EXPECT_EQ(i32(8), e.next);
  EXPECT_EQ(static_cast<std::int16_t>(u8(24) | u8(25) << 8), e.code);
  EXPECT_EQ(text(12), e.note);
  EXPECT_EQ(text(26), e.title_key);
  EXPECT_EQ(text(33), e.subject);
  EXPECT_EQ(text(162), e.body);
}

// Blank texts are full-width runs of spaces with a full length byte, which differs from an empty
// text of length 0.
inline Expected blank_header() { return {1, 1, 0, std::string(10, ' '), std::string(6, ' '), std::string(128, ' '), std::string(175, ' ')}; }
// Here n counts the cards before the marker. With three cards the marker is record 4 and links to
// 5, hence n + 2.
inline Expected blank_end_marker(int n) {
  return {3, n + 2, 0, std::string(10, ' '), std::string(6, ' '), std::string(128, ' '), std::string(175, ' ')};
}

// A working folder with a data file object on the scripted host.
class CsvTest : public testing_support::InWorkDir {
 protected:
  host::ScriptedHost host;
  // Built from host, so host has to stay declared above it: members are initialised in order of
  // declaration.
  store::DataFile file{os::posix_file_layer(), host};
  store::ChainIndex index;

  std::string path(const std::string& name) const { return dir.file(name); }
  std::string read(const std::string& name) const { return testing_support::read_file(path(name)); }
  bool exists(const std::string& name) const { return testing_support::file_exists(path(name)); }
};

}  // namespace csv_test

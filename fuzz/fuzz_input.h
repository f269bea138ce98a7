// Turning fuzzer bytes into the program's inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/quiz_record.h"

namespace fuzzing {

// A data file from fuzzer bytes. The first byte chooses the form: even, the rest is the
// file as it stands; odd, every 8 bytes describe one record (kind, next as int16, code
// as int16, then the length bytes of note, subject and body), which lets short inputs
// reach long and tangled chains. Texts are filled from the input itself.
inline std::string data_file_from(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  if ((data[0] & 1) == 0) return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file;
  const std::size_t records = (size - 1) / 8;
  for (std::size_t r = 0; r < records && r < 4096; ++r) {
    const std::uint8_t* d = data + 1 + r * 8;
    store::QuizRecord rec;
    rec.blank_texts();
    rec.kind = d[0];
    rec.next = static_cast<std::int16_t>(d[1] | d[2] << 8);
    rec.spare_link = rec.next;
    rec.code = static_cast<std::int16_t>(d[3] | d[4] << 8);
    for (std::size_t i = 0; i < rec.subject.bytes.size(); ++i) rec.subject.bytes[i] = static_cast<char>(data[(i + r) % size]);
    for (std::size_t i = 0; i < rec.body.bytes.size(); ++i) rec.body.bytes[i] = static_cast<char>(data[(i * 7 + r) % size]);
    rec.note.length = d[5];
    rec.subject.length = d[6];
    rec.body.length = d[7];
    const store::QuizRecord::Bytes b = rec.encoded();
    file.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return file;
}

}  // namespace fuzzing

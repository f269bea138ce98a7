#include "csv/csv_layout.h"

#include <array>
#include <cstdint>

#include "text/sjis.h"

namespace csv {
namespace {

// The body as exported: each CR LF pair becomes two spaces, so the card stays on one line.
std::string flattened_body(std::string_view body) {
  std::string out(body);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == '\r' && out[i + 1] == '\n') {
      out[i] = ' ';
      out[i + 1] = ' ';
      ++i;
    }
  }
  return out;
}

// The decimal value of a field: leading spaces skipped, reading stops at the first
// non-digit. Kept modulo 2^32, which is all the 16-bit code needs.
std::uint32_t field_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + static_cast<std::uint32_t>(s[i] - '0');
  return v;
}

}  // namespace

std::string export_line(const store::QuizRecord& rec, int class_number) {
  std::string line;
  line.reserve(340);
  line += std::to_string(rec.kind);
  line += ',';
  if (class_number != 0) line += text::right_aligned(class_number, 2);
  line += ',';
  if (class_number != 0) {
    line += std::to_string(rec.code % 10);
  } else {
    line += ' ';
  }
  line += ',';
  if (rec.next == 1) {
    line += text::spaces(10);
  } else {
    line += rec.note.view();
  }
  line += ',';
  line += rec.title_key.view();
  line += ',';
  line += rec.subject.view();
  line += ',';
  if (rec.body.view().empty()) {
    line += text::spaces(6);
  } else {
    line += flattened_body(rec.body.view());
  }
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  return line;
}

void read_record_line(std::string_view line, store::QuizRecord& rec) {
  // fields[k] is field k + 1; the seventh takes the rest of the line, commas and all.
  std::array<std::string_view, 7> fields{};
  std::size_t start = 0;
  int k = 0;
  for (; k < 6; ++k) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) break;
    fields[static_cast<std::size_t>(k)] = line.substr(start, comma - start);
    start = comma + 1;
  }
  fields[static_cast<std::size_t>(k)] = line.substr(start);

  const std::string_view klass = fields[1];
  const std::string_view attribute = fields[2];
  const std::string_view note = fields[3];
  const std::string_view title_key = fields[4];
  const std::string_view subject = fields[5];
  const std::string_view body = fields[6];

  // The attribute is added unchecked: 12 raises the class by one, as the 16-bit code holds it.
  std::uint32_t code = field_number(klass) * 10u;
  if (!attribute.empty()) code += field_number(attribute);
  rec.code = static_cast<std::int16_t>(static_cast<std::uint16_t>(code & 0xFFFFu));

  if (note.empty()) {
    rec.note.assign_blank();
  } else {
    rec.note.assign(note);
  }
  if (title_key.empty()) {
    rec.title_key.assign_blank();
  } else {
    rec.title_key.assign(title_key);
  }
  // An empty subject, and one of the field's full 128 bytes or more, read as the blank value.
  if (subject.empty() || subject.size() >= rec.subject.capacity) {
    rec.subject.assign_blank();
  } else {
    rec.subject.assign(subject);
  }
  rec.body.assign(body);
}

}  // namespace csv

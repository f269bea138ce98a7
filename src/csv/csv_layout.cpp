#include "csv/csv_layout.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/sjis.h"

namespace csv {
namespace {

// The body as exported, appended to out: each CR LF pair becomes two spaces, so the card
// stays on one line.
void append_flattened_body(std::string& out, std::string_view body) {
  std::size_t from = 0;
  for (;;) {
    const auto* cr = static_cast<const char*>(std::memchr(body.data() + from, '\r', body.size() - from));
    if (!cr) break;
    const auto k = static_cast<std::size_t>(cr - body.data());
    if (k + 1 < body.size() && body[k + 1] == '\n') {
      out.append(body, from, k - from);
      out.append(2, ' ');
      from = k + 2;
    } else {
      out.append(body, from, k + 1 - from);
      from = k + 1;
    }
  }
  out.append(body, from);
}

// `value` in decimal, after spaces up to `width` characters, as text::right_aligned
// gives it, without making a string of it.
void append_decimal(std::string& out, int value, std::size_t width) {
  char digits[12];
  std::size_t n = 0;
  const bool negative = value < 0;
  auto v = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) digits[n++] = '-';
  if (n < width) out.append(width - n, ' ');
  while (n) out += digits[--n];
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
  const store::QuizRecord::Bytes bytes = rec.encoded();
  std::string line;
  line.reserve(340);
  append_export_line(line, store::RecordView(bytes.data()), class_number);
  return line;
}

void append_export_line(std::string& out, const store::RecordView& rec, int class_number) {
  const std::size_t start = out.size();
  append_decimal(out, rec.kind(), 0);
  out += ',';
  if (class_number != 0) append_decimal(out, class_number, 2);
  out += ',';
  if (class_number != 0) {
    append_decimal(out, rec.card_code().units(), 0);
  } else {
    out += ' ';
  }
  out += ',';
  if (rec.next() == 1) {
    out.append(10, ' ');
  } else {
    out += rec.note();
  }
  out += ',';
  out += rec.title_key();
  out += ',';
  out += rec.subject();
  out += ',';
  if (rec.body().empty()) {
    out.append(6, ' ');
  } else {
    append_flattened_body(out, rec.body());
  }
  if (out.size() - start > kLineLimit) out.resize(start + kLineLimit);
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

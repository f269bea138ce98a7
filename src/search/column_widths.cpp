/*
 * Packs six widths into fixed 4-character fields and reads them back, field k at offset 4k.
 */
#include "search/column_widths.h"

#include "text/sjis.h"

namespace search {

std::array<std::optional<int>, 6> read_saved_widths(std::string_view header_subject) {
  std::array<std::optional<int>, 6> widths;
  for (std::size_t k = 0; k < widths.size(); ++k) {
    const std::size_t at = 4 * k;
    // A short subject leaves the remaining widths empty; substr would throw past its end.
    if (at >= header_subject.size()) break;
    const long long v = text::leading_number(header_subject.substr(at, 4));
    if (v >= 1 && v <= 1024) widths[k] = static_cast<int>(v);
  }
  return widths;
}

std::string format_saved_widths(const std::array<int, 6>& widths) {
  std::string subject;
  // 12345 would become "1234", which reads back as nothing, being above 1024.
  for (int w : widths) subject += text::right_aligned(w, 4).substr(0, 4);
  subject += text::spaces(104);
  return subject;
}

}  // namespace search

/*
 * Scans and formats Shift-JIS byte text without converting it.
 */
#include "text/sjis.h"

namespace text {

bool has_double_byte(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (is_lead_byte(static_cast<unsigned char>(s[i]))) return true;
  }
  return false;
}

std::string right_aligned(long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

long long leading_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Digits past the twelfth are skipped, not added, so v stays at or below 999999999999 and a
    // long run of digits cannot overflow it.
    if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace text

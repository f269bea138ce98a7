#include "cli/json_out.h"

#include <iostream>

#include "text/cp932.h"

namespace cli {

void put_text(nlohmann::ordered_json& obj, const std::string& key, std::string_view sjis) {
  // A blank is never the second byte of a character: the padding ends where they end.
  std::string_view shown = sjis;
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  const std::string utf8 = text::to_utf8(shown);
  obj[key] = utf8;
  // CP932 has no character for U+FFFD: where it shows, bytes were not a character.
  if (utf8.find("\uFFFD") == std::string::npos) return;
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : sjis) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  obj["raw"][key] = hex;
}

void print_line(const nlohmann::ordered_json& obj) {
  // A path is the file system's bytes, not always UTF-8: those that are not show as U+FFFD.
  std::cout << obj.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace cli

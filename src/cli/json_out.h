// JSON output: one object a line, every text in UTF-8 without the blanks that pad it to
// its field (a blank note is ""). A text whose bytes are not all valid Shift-JIS shows
// them as U+FFFD and keeps all its bytes, blanks too, in "raw", by field, in hex.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cli {

// Sets obj[key] to the UTF-8 of the Shift-JIS text without its trailing blanks, and
// obj["raw"][key] to its bytes in hex when some of them are no Shift-JIS character.
void put_text(nlohmann::ordered_json& obj, const std::string& key, std::string_view sjis);

// The object on a line of standard output.
void print_line(const nlohmann::ordered_json& obj);

}  // namespace cli

#include "cardindex/trigrams.h"

#include <algorithm>

namespace cardindex {

std::vector<std::uint32_t> keyword_keys(std::string_view bytes, Field field) {
  std::vector<std::uint32_t> keys;
  // The keyword's characters meet the text's: a lead byte takes the byte after it.
  each_piece(bytes.data(), bytes.size(), false, [&](std::uint32_t p) { keys.push_back(key_of(field, p)); });
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace cardindex

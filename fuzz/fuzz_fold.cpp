// fuzzy_contains and the fold on arbitrary bytes. Without folding the compare is checked
// against a plain statement of its rule: the text cut to 175 bytes, single-byte a..z made
// upper-case in text and keyword, a keyword of one byte found at any byte and a longer
// one only where a character starts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/fold.h"
#include "text/sjis.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// Upper-cases the single-byte letters of the first `limit` bytes, character by character.
std::string working_copy(std::string_view s, std::size_t limit) {
  std::string out(s.substr(0, limit));
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (text::is_lead_byte(b) && i + 1 < out.size()) {
      i += 2;
      continue;
    }
    if (b >= 'a' && b <= 'z') out[i] = static_cast<char>(b - 0x20);
    ++i;
  }
  return out;
}

bool plain_contains(std::string_view text, std::string_view keyword) {
  const std::string w = working_copy(text, search::kCompareBytes);
  const std::string k = working_copy(keyword, search::kCompareBytes);
  if (k.empty() || k.size() > w.size()) return false;
  if (k.size() == 1) return w.find(k[0]) != std::string::npos;
  for (std::size_t i = 0; i + k.size() <= w.size(); i += text::is_lead_byte(static_cast<unsigned char>(w[i])) ? 2 : 1) {
    if (w.compare(i, k.size(), k) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  search::fill_fold_tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int aimai = data[0] & 1;
  const int wide_key = (data[0] >> 1) & 1;
  const std::size_t klen = data[1] < size - 2 ? data[1] : size - 2;
  const std::string_view keyword(reinterpret_cast<const char*>(data + 2), klen);
  const std::string_view text(reinterpret_cast<const char*>(data + 2 + klen), size - 2 - klen);

  const bool found = search::fuzzy_contains(text, keyword, aimai, wide_key);
  if (keyword.empty()) require(!found);
  if (aimai == 0 || wide_key == 1) require(found == plain_contains(text, keyword));

  // One prepared text against several keywords answers as each compare alone.
  search::CompareText prepared(text, aimai == 1 && wide_key == 0);
  const std::string_view parts[] = {keyword.substr(0, klen / 2), keyword, keyword.substr(klen / 2)};
  for (std::string_view part : parts) {
    require(prepared.contains(search::Keyword(part)) == search::fuzzy_contains(text, part, aimai, wide_key));
  }
  search::compute_wide_key(aimai, keyword, text, keyword);
  return 0;
}

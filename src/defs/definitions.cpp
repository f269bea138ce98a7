/*
 * Bounds-checked lookups in the loaded definition lists; a miss gives an empty string or nullptr.
 */
#include "defs/definitions.h"

namespace defs {
namespace {
const std::string kEmpty;
}

const std::string& Definitions::class_name(int c) const {
  return c >= 0 && c <= kClassLimit ? class_names[static_cast<std::size_t>(c)] : kEmpty;
}

const std::string& Definitions::attr_name(int a) const {
  // Entry 0 must stay excluded: loading fills it with eight blanks, so it would not read as empty.
  return a >= 1 && a <= kAttrCount ? attr_names[static_cast<std::size_t>(a)] : kEmpty;
}

const std::string* Definitions::title_for_key(std::string_view title_key) const {
  if (title_key.empty() || title_key[0] < 'a' || title_key[0] > 'z') return nullptr;
  return &title_names[static_cast<std::size_t>(title_key[0] - 'a' + 1)];
}

}  // namespace defs

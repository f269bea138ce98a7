// One listed row is one line of output.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Tabs, line ends and backslashes inside a cell are written as escapes, so that one
// row is one line.
std::string escaped(std::string_view utf8);

}  // namespace cli

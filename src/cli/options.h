// The command line's words: exit codes, bad usage, and the options a command takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "search/search_state.h"

namespace cli {

constexpr int kDone = 0;
constexpr int kReported = 1;
constexpr int kIoFailure = 2;
constexpr int kUsage = 64;

struct UsageError {
  std::string what;
};

extern const char* const kUsageText;

// UTF-8 text of an argument in Shift-JIS; text it cannot store is bad usage.
std::string to_sjis(const std::string& utf8);
int to_int(const std::string& s);

struct Options {
  std::vector<std::string> positional;
  int number = 0;  // ROW of show, N of preset
  bool yes = false;
  bool use_index = true;  // off with --no-index, which every command takes
  std::optional<int> cls;
  search::SearchTexts texts;
  search::SearchState state;
};

Options parse(const std::vector<std::string>& args, bool takes_filter, bool takes_yes);

}  // namespace cli

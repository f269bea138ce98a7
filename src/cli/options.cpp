#include "cli/options.h"

#include <limits>

#include "store/card_code.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace cli {

std::string to_sjis(const std::string& utf8) {
  std::optional<std::string> s = text::from_utf8(utf8);
  if (!s) throw UsageError{"この文字は保存できません: " + utf8};
  return *s;
}

int to_int(const std::string& s) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) throw UsageError{"入力値が数値ではありません: " + s};
  // A number past what an int holds is still a number, too large for any row, class or
  // backup: it is told as one that is not there.
  long long v = 0;
  for (const char c : s) {
    v = v * 10 + (c - '0');
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  }
  return static_cast<int>(v);
}

std::string field_text(const std::string& utf8, const std::string& field, std::size_t limit, bool lines) {
  std::string given;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (lines && utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) given += '\r';
    given += utf8[i];
  }
  const std::optional<std::string> sjis = text::from_utf8(given);
  if (!sjis) {
    throw Refusal{field + ": " + text::why_unstorable(given)};
  }
  if (sjis->size() > limit) {
    // As the entry dialog tells it, with the bytes given.
    throw Refusal{field + ": " + std::to_string(limit) + "バイトまでです (全角" + std::to_string(limit / 2) +
                  "文字、Shift-JISで" + std::to_string(sjis->size()) + "バイトあります)"};
  }
  return *sjis;
}

namespace {

// The arguments of one command line, read left to right; `at` is the one being read.
struct ArgReader {
  const std::vector<std::string>& args;
  std::size_t at = 0;

  const std::string& current() const { return args[at]; }
  // The value after the current option, which is then read.
  const std::string& value() {
    if (at + 1 >= args.size()) throw UsageError{current() + " には値が要ります"};
    return args[++at];
  }
  int value_in(int lo, int hi) {
    const std::string& option = current();
    const int n = to_int(value());
    if (n < lo || n > hi) throw UsageError{option + " は " + std::to_string(lo) + " から " + std::to_string(hi) + " です"};
    return n;
  }
};

// An option without a value that the command takes, set in `o`; false for any other.
bool take_switch(const std::string& a, unsigned takes, Options& o) {
  const bool filter = takes & kFilter;
  if (a == "--help" || a == "-h") {
    o.help = true;
  } else if (a == "--no-index") {
    o.use_index = false;
  } else if ((takes & kYes) && a == "--yes") {
    o.yes = true;
  } else if ((takes & kJson) && a == "--json") {
    o.json = true;
  } else if ((takes & kEvery) && a == "--all") {
    o.every_folder = true;
  } else if ((takes & kAllRows) && a == "--all") {
    o.all_rows = true;
  } else if ((takes & kUtf8) && a == "--utf8") {
    o.utf8 = true;
  } else if (filter && a == "--and") {
    o.state.and_or_mode = 1;
  } else if (filter && a == "--range") {
    o.state.search_range = 1;
  } else if (filter && a == "--aimai") {
    o.state.aimai = 1;
  } else {
    return false;
  }
  return true;
}

// A search box's text or the attribute boxes, when the command takes the filter.
bool take_filter_value(ArgReader& in, unsigned takes, Options& o) {
  if (!(takes & kFilter)) return false;
  const std::string& a = in.current();
  if (a == "--k1") {
    o.texts.k1 = std::string(text::cut_bytes(to_sjis(in.value()), 20));
  } else if (a == "--k2") {
    o.texts.k2 = std::string(text::cut_bytes(to_sjis(in.value()), 20));
  } else if (a == ((takes & kCardTexts) ? "--find-note" : "--note")) {
    o.texts.note = std::string(text::cut_bytes(to_sjis(in.value()), 10));
  } else if (a == "--attrs") {
    const std::string& d = in.value();
    if (d.find_first_not_of("123") != std::string::npos) throw UsageError{"--attrs は数字 1 から 3 です"};
    o.state.search_attr1 = d.find('1') != std::string::npos;
    o.state.search_attr2 = d.find('2') != std::string::npos;
    o.state.search_attr3 = d.find('3') != std::string::npos;
  } else {
    return false;
  }
  return true;
}

// A field of the card an edit writes, when the command takes them.
bool take_card_value(ArgReader& in, unsigned takes, Options& o) {
  const std::string& a = in.current();
  if ((takes & kCardTexts) && a == "--note") {
    o.card.note = field_text(in.value(), a, 10, false);
  } else if ((takes & kCardTexts) && a == "--title") {
    o.card.title = field_text(in.value(), a, 6, false);
  } else if ((takes & kCardTexts) && a == "--subject") {
    o.card.subject = field_text(in.value(), a, 128, true);
  } else if ((takes & kCardTexts) && a == "--body") {
    o.card.body = field_text(in.value(), a, 175, true);
  } else if (((takes & kAttr) && a == "--attr") || ((takes & kSetCode) && a == "--set-attr")) {
    // The entry dialog offers the three attributes only: a card of another would be one
    // that no attribute box lists.
    const std::string& given = in.value();
    const int n = to_int(given);
    if (n < 1 || n > store::kMaxAttribute) throw Refusal{"属性は1から3までです: " + a + " " + given};
    o.card.attr = n;
  } else if ((takes & kSetCode) && a == "--set-class") {
    o.card.cls = in.value_in(1, 100);
  } else {
    return false;
  }
  return true;
}

// An option with a value that the command takes, read with its value into `o`.
bool take_value(ArgReader& in, unsigned takes, Options& o) {
  const std::string& a = in.current();
  if ((takes & kFrom) && a == "--from") {
    o.from = in.value();
  } else if ((takes & (kClass | kFilter)) && a == "--class") {
    o.cls = to_int(in.value());
  } else {
    return take_filter_value(in, takes, o) || take_card_value(in, takes, o);
  }
  return true;
}

}  // namespace

Options parse(const std::vector<std::string>& args, unsigned takes) {
  Options o;
  for (ArgReader in{args}; in.at < args.size(); ++in.at) {
    const std::string& a = in.current();
    if (take_switch(a, takes, o) || take_value(in, takes, o)) continue;
    if (a.size() > 1 && a[0] == '-' && a != "-") throw UsageError{"不明なオプションです: " + a};
    o.positional.push_back(a);
  }
  return o;
}

}  // namespace cli

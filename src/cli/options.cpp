#include "cli/options.h"

#include <cstdlib>

#include "text/cp932.h"
#include "text/sjis.h"

namespace cli {

const char* const kUsageText =
    "usage: mogura [-C DIR] COMMAND ...\n"
    "  new [--yes]                     create QA.QAF and QA.CTL\n"
    "  check                           the four-pass check of QA.QAF\n"
    "  count                           cards counted by the chain walk\n"
    "  classes                         the listed classes\n"
    "  list [--class N] [FILTER]       list class N under FILTER\n"
    "  show ROW [--class N] [FILTER]   the record display of one listed row\n"
    "  preset N                        run search preset N (1 to 30)\n"
    "  export [FILE] [--yes]           write QA.CSV from FILE (default QA.QAF)\n"
    "  import FILE [--yes]             build QA.QAF from FILE\n"
    "  compact                         rewrite the data file in chain order\n"
    "FILTER: --k1 TEXT --k2 TEXT --note TEXT --and --range --attrs DIGITS --aimai\n"
    "--no-index on any command: no search index is read or made\n";

std::string to_sjis(const std::string& utf8) {
  std::optional<std::string> s = text::from_utf8(utf8);
  if (!s) throw UsageError{"text not storable in Shift-JIS: " + utf8};
  return *s;
}

int to_int(const std::string& s) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError{"not a number: " + s};
  }
  return std::atoi(s.c_str());
}

Options parse(const std::vector<std::string>& args, bool takes_filter, bool takes_yes) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    if (a == "--no-index") {
      o.use_index = false;
    } else if (takes_yes && a == "--yes") {
      o.yes = true;
    } else if (takes_filter && a == "--class") {
      o.cls = to_int(value());
    } else if (takes_filter && a == "--k1") {
      o.texts.k1 = std::string(text::cut_bytes(to_sjis(value()), 20));
    } else if (takes_filter && a == "--k2") {
      o.texts.k2 = std::string(text::cut_bytes(to_sjis(value()), 20));
    } else if (takes_filter && a == "--note") {
      o.texts.note = std::string(text::cut_bytes(to_sjis(value()), 10));
    } else if (takes_filter && a == "--and") {
      o.state.and_or_mode = 1;
    } else if (takes_filter && a == "--range") {
      o.state.search_range = 1;
    } else if (takes_filter && a == "--aimai") {
      o.state.aimai = 1;
    } else if (takes_filter && a == "--attrs") {
      const std::string& d = value();
      if (d.find_first_not_of("123") != std::string::npos) throw UsageError{"--attrs takes digits 1 to 3"};
      o.state.search_attr1 = d.find('1') != std::string::npos;
      o.state.search_attr2 = d.find('2') != std::string::npos;
      o.state.search_attr3 = d.find('3') != std::string::npos;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      throw UsageError{"unknown option " + a};
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

}  // namespace cli

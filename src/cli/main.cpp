// mogura: the command-line front end on the same operations as the desktop program.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/preset_run.h"
#include "cli/cli_host.h"
#include "csv/export.h"
#include "csv/import.h"
#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/column_widths.h"
#include "search/fold.h"
#include "search/listing.h"
#include "search/record_display.h"
#include "store/compaction.h"
#include "store/io_result.h"
#include "store/new_data_file.h"
#include "store/path_rule.h"
#include "text/cp932.h"
#include "text/sjis.h"
#include "app/program.h"

namespace {

constexpr int kDone = 0;
constexpr int kReported = 1;
constexpr int kIoFailure = 2;
constexpr int kUsage = 64;

struct UsageError {
  std::string what;
};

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
    "FILTER: --k1 TEXT --k2 TEXT --note TEXT --and --range --attrs DIGITS --aimai\n";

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

// Tabs, line ends and backslashes inside a cell are written as escapes, so that one
// row is one line.
std::string escaped(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

struct Options {
  std::vector<std::string> positional;
  int number = 0;  // ROW of show, N of preset
  bool yes = false;
  std::optional<int> cls;
  search::SearchTexts texts;
  search::SearchState state;
};

Options parse(const std::vector<std::string>& args, bool takes_filter, bool takes_yes) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    if (takes_yes && a == "--yes") {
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

class Tool {
 public:
  Tool() : program_(store::posix_file_layer(), host_) {}

  int run(const std::string& name, const std::vector<std::string>& args) {
    struct Command {
      const char* name;
      bool filter, yes;
      std::size_t min_args, max_args;
      int (Tool::*handler)(Options&);
    };
    static const Command commands[] = {
        {"new", false, true, 0, 0, &Tool::cmd_new},          {"check", false, false, 0, 0, &Tool::cmd_check},
        {"count", false, false, 0, 0, &Tool::cmd_count},     {"classes", false, false, 0, 0, &Tool::cmd_classes},
        {"list", true, false, 0, 0, &Tool::cmd_list},        {"show", true, false, 1, 1, &Tool::cmd_show},
        {"preset", false, false, 1, 1, &Tool::cmd_preset},   {"export", false, true, 0, 1, &Tool::cmd_export},
        {"import", false, true, 1, 1, &Tool::cmd_import},    {"compact", false, false, 0, 0, &Tool::cmd_compact},
    };
    const Command* cmd = nullptr;
    for (const Command& c : commands) {
      if (name == c.name) cmd = &c;
    }
    if (!cmd) throw UsageError{"unknown command " + name};
    // Bad usage is told before any file of the folder is created or read.
    Options o = parse(args, cmd->filter, cmd->yes);
    if (o.positional.size() < cmd->min_args || o.positional.size() > cmd->max_args) {
      throw UsageError{o.positional.size() > cmd->max_args ? "unexpected argument " + o.positional.back()
                                                           : std::string(name) + " needs an argument"};
    }
    if (name == "show") o.number = to_int(o.positional[0]);
    if (name == "preset") {
      o.number = to_int(o.positional[0]);
      if (o.number < 1 || o.number > defs::kPresetCount) throw UsageError{"a preset number is 1 to 30"};
    }
    // Every command starts as the desktop program does: the definition files, then the
    // data file of the working directory.
    search::fill_fold_tables();
    program_.load_class_list();
    defs::relist_classes(program_.defs);
    program_.load_field_lists();
    program_.load_presets();
    start_walk_ = program_.open_data_file_at_start();
    return (this->*cmd->handler)(o);
  }

 private:
  void say(const std::string& sjis) { host_.message_box(sjis, "", host::Buttons::Ok); }
  // A command that works on the data file has reported a message when start-up or the
  // command itself showed one (a damaged chain, a file not of this program).
  int result(int code) const { return code == kDone && host_.messages_shown > 0 ? kReported : code; }
  // False when start-up found a file of another kind: its message has been shown and the
  // file closed. No data file at all is the I/O error of a file not found.
  bool require_open() {
    if (start_walk_ == store::WalkResult::ForeignFile) return false;
    if (!program_.file.data_file_open) throw store::IoError(store::kFileNotFound);
    return true;
  }

  int cmd_new(Options& o) {
    if (program_.file.data_file_open) program_.file.f_close();
    if (program_.file.exist(app::kDataFileName) && !o.yes) {
      say(text::sj("すでにQA.QAFがあります.新しく新規に作成します."));
      return kReported;
    }
    store::write_new_data_file(program_.file, store::full_path(program_.fs, app::kDataFileName));
    defs::write_definition_file(program_.file, defs::kClassFile, defs::default_class_lines());
    return kDone;
  }

  int cmd_check(Options&) {
    if (start_walk_ == store::WalkResult::ForeignFile) return kReported;
    // The four texts are what check exists to report, whatever counts they show.
    for (const std::string& line : store::check_texts(store::check_data_file(program_.file))) {
      std::cout << text::to_utf8(line) << '\n';
    }
    return kDone;
  }

  int cmd_count(Options&) {
    std::cout << program_.index.record_count << '\n';
    return result(kDone);
  }

  int cmd_classes(Options&) {
    // A class name may hold a lone LF: escaped as in a listing, one class is one line.
    for (const std::string& row : defs::relist_classes(program_.defs)) std::cout << escaped(text::to_utf8(row)) << '\n';
    return kDone;
  }

  std::vector<search::ListedRow> listing(Options& o, int current_class) {
    std::vector<search::ListedRow> rows = search::file_read_quiz(program_.file, program_.index, program_.defs,
                                                                 o.state, o.texts, current_class);
    if (rows.empty()) say(text::sj("ﾃﾞｰﾀが見つかりません"));
    return rows;
  }

  int print_rows(const std::vector<search::ListedRow>& rows) {
    for (const search::ListedRow& row : rows) {
      for (const std::string& cell : row.cells) std::cout << escaped(text::to_utf8(cell)) << '\t';
      std::cout << row.record << '\n';
    }
    return result(rows.empty() ? kReported : kDone);
  }

  int cmd_list(Options& o) {
    if (!require_open()) return kReported;
    return print_rows(listing(o, o.cls.value_or(0)));
  }

  int cmd_show(Options& o) {
    if (!require_open()) return kReported;
    const int row = o.number;
    const std::vector<search::ListedRow> rows = listing(o, o.cls.value_or(0));
    if (rows.empty()) return kReported;
    std::vector<std::int32_t> row_records(search::kMaxRows + 1, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) row_records[i + 1] = rows[i].record;
    // The columns shown are those start-up takes from the header's saved widths.
    std::array<int, 6> widths = search::kStartWidths;
    const auto saved = program_.saved_column_widths();
    for (std::size_t k = 0; k < 6; ++k) {
      if (saved[k]) widths[k] = *saved[k];
    }
    search::ColumnFlags flags;
    int* f[] = {&flags.show_seqno, &flags.show_class, &flags.show_attribute,
                &flags.show_title, &flags.show_note,  &flags.show_subject};
    for (std::size_t k = 0; k < 6; ++k) *f[k] = widths[k] != 1 ? 1 : 0;
    const std::optional<search::RecordDisplay> shown = search::read_record_display(
        program_.file, program_.defs, flags, o.state, row_records, row, static_cast<int>(rows.size()));
    if (!shown) {
      std::cerr << "no listed row " << row << '\n';
      return kReported;
    }
    std::string body = text::to_utf8(shown->text);
    for (std::size_t at; (at = body.find("\r\n")) != std::string::npos;) body.replace(at, 2, "\n");
    std::cout << text::to_utf8(shown->caption) << '\n' << body << '\n';
    return result(kDone);
  }

  int cmd_preset(Options& o) {
    if (!require_open()) return kReported;
    const int p = o.number;
    Options run;
    app::reset_search(run.state);
    int current_class = 0;
    app::apply_preset(defs::read_preset(program_.defs.preset_lines[static_cast<std::size_t>(p)]), run.state,
                      run.texts, current_class);
    return print_rows(listing(run, current_class));
  }

  int cmd_export(Options& o) {
    const std::string csv_path = store::full_path(program_.fs, "QA.CSV");
    if (program_.file.exist("QA.CSV") && !o.yes) {
      say(text::sj("すでにQA.CSVがあります.新しく新規に作成します."));
      return kReported;
    }
    const std::string source =
        o.positional.empty() ? store::full_path(program_.fs, app::kDataFileName) : o.positional[0];
    if (program_.file.data_file_open) program_.file.f_close();
    return csv::export_file(program_.file, source, csv_path) ? kDone : kReported;
  }

  int cmd_import(Options& o) {
    if (program_.file.data_file_open) program_.file.f_close();
    if (program_.file.exist(app::kDataFileName) && !o.yes) {
      say(text::sj("すでにQA.QAFがあります.新しく新規に作成します."));
      return kReported;
    }
    const int n = csv::import_file(program_.fs, o.positional[0], store::full_path(program_.fs, app::kDataFileName));
    std::cout << n << '\n';
    return kDone;
  }

  int cmd_compact(Options&) {
    if (!require_open()) return kReported;
    return result(store::del_record(program_.file) == store::CompactResult::Done ? kDone : kReported);
  }

  cli::CliHost host_;
  app::Program program_;
  store::WalkResult start_walk_ = store::WalkResult::NotOpen;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 2 && args[0] == "-C") {
      if (chdir(args[1].c_str()) != 0) {
        std::cerr << "mogura: cannot enter " << args[1] << '\n';
        return kUsage;
      }
      args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
      std::cerr << kUsageText;
      return args.empty() ? kUsage : kDone;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    Tool tool;
    return tool.run(command, args);
  } catch (const UsageError& e) {
    std::cerr << "mogura: " << e.what << '\n' << kUsageText;
    return kUsage;
  } catch (const store::IoError& e) {
    std::cerr << text::to_utf8(store::standard_error_text(e.code())) << '\n';
    return kIoFailure;
  }
}

// The commands that read the folder: the check, the count, the classes, listings and cards.
#include <array>
#include <iostream>

#include "app/preset_run.h"
#include "cli/escaped.h"
#include "cli/tool.h"
#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/column_widths.h"
#include "search/record_display.h"
#include "store/compaction.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace cli {

int Tool::cmd_check(Options&) {
  if (start_walk_ == store::WalkResult::ForeignFile) return kReported;
  // The four texts are what check exists to report, whatever counts they show.
  for (const std::string& line : store::check_texts(store::check_data_file(program_.file))) {
    std::cout << text::to_utf8(line) << '\n';
  }
  return kDone;
}

int Tool::cmd_count(Options&) {
  std::cout << program_.index.record_count << '\n';
  return result(kDone);
}

int Tool::cmd_classes(Options&) {
  for (const std::string& row : defs::relist_classes(program_.defs)) std::cout << text::to_utf8(row) << '\n';
  return kDone;
}

std::vector<search::ListedRow> Tool::listing(Options& o, int current_class) {
  std::vector<search::ListedRow> rows = search::file_read_quiz(program_.file, program_.index, program_.defs,
                                                               o.state, o.texts, current_class,
                                                               program_.candidates());
  if (rows.empty()) say(text::sj("ﾃﾞｰﾀが見つかりません"));
  return rows;
}

int Tool::print_rows(const std::vector<search::ListedRow>& rows) {
  for (const search::ListedRow& row : rows) {
    for (const std::string& cell : row.cells) std::cout << escaped(text::to_utf8(cell)) << '\t';
    std::cout << row.record << '\n';
  }
  return result(rows.empty() ? kReported : kDone);
}

int Tool::cmd_list(Options& o) {
  if (!require_open()) return kReported;
  return print_rows(listing(o, o.cls.value_or(0)));
}

int Tool::cmd_show(Options& o) {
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
  // CR LF inside the card is one line end on the terminal.
  const std::string utf8 = text::to_utf8(shown->text);
  std::string body;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    body += utf8[i];
  }
  std::cout << text::to_utf8(shown->caption) << '\n' << body << '\n';
  return result(kDone);
}

int Tool::cmd_preset(Options& o) {
  if (!require_open()) return kReported;
  const int p = o.number;
  Options run;
  app::reset_search(run.state);
  int current_class = 0;
  app::apply_preset(defs::read_preset(program_.defs.preset_lines[static_cast<std::size_t>(p)]), run.state,
                    run.texts, current_class);
  return print_rows(listing(run, current_class));
}

}  // namespace cli

// The commands that read the folder: the check, the count, the classes, listings and cards.
#include <algorithm>
#include <array>
#include <iostream>
#include <limits>

#include "app/preset_run.h"
#include "cli/escaped.h"
#include "cli/json_out.h"
#include "cli/tool.h"
#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/column_widths.h"
#include "search/record_display.h"
#include "store/compaction.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace cli {

namespace {

// The keys of the six cells of a listed row, in grid order; class and attribute are
// numbers beside their names.
constexpr const char* kCellNames[] = {"seqno", "class_name", "attribute_name", "title", "note", "subject"};

// One plain row, tab-separated cells then the record number, in one write: the stream's
// every insertion is a call of the C library's own. `line` is the caller's, reused.
void print_plain_row(const search::ListedRow& row, std::string& line) {
  line.clear();
  for (const std::string& cell : row.cells) {
    line += escaped(text::to_utf8(cell));
    line += '\t';
  }
  line += std::to_string(row.record);
  line += '\n';
  std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

int Tool::cmd_check(Options& o) {
  if (start_walk_ == store::WalkResult::ForeignFile) return kReported;
  // The four texts are what check exists to report, whatever counts they show.
  const store::CheckCounts counts = store::check_data_file(program_.file);
  const std::array<std::string, 4> texts = store::check_texts(counts);
  if (o.json) {
    nlohmann::ordered_json line = {{"records", counts.physical},
                                   {"chain", counts.chain_length},
                                   {"order_errors", counts.order_errors},
                                   {"unknown", counts.unknown},
                                   {"texts", nlohmann::ordered_json::array()}};
    for (const std::string& t : texts) line["texts"].push_back(text::to_utf8(t));
    print_line(line);
    return kDone;
  }
  for (const std::string& line : texts) std::cout << text::to_utf8(line) << '\n';
  return kDone;
}

int Tool::cmd_count(Options& o) {
  if (o.json) {
    print_line({{"count", program_.index.record_count}});
  } else {
    std::cout << program_.index.record_count << '\n';
  }
  return result(kDone);
}

int Tool::cmd_classes(Options& o) {
  const std::vector<std::string> rows = defs::relist_classes(program_.defs);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (o.json) {
      nlohmann::ordered_json line = {{"class", i + 1}};
      put_text(line, "name", rows[i]);
      print_line(line);
    } else {
      // A class name may hold a lone LF: escaped as in a listing, one class is one line.
      std::cout << escaped(text::to_utf8(rows[i])) << '\n';
    }
  }
  return kDone;
}

std::vector<search::ListedRow> Tool::listing(Options& o, int current_class) {
  // One row past the grid's tells whether the grid would have left rows out.
  const int limit = o.all_rows ? std::numeric_limits<int>::max() : search::kMaxRows + 1;
  std::vector<search::ListedRow> rows;
  try {
    search::file_read_quiz_into(rows, program_.file, program_.index, program_.defs, o.state, o.texts, current_class,
                                program_.candidates(), limit);
  } catch (const store::ChainStop& stop) {
    // A walk stopped by damage lists the rows it reached: the damage is told first.
    say(stop.message().text);
  }
  capped_ = rows.size() > static_cast<std::size_t>(search::kMaxRows) && !o.all_rows;
  if (capped_) rows.pop_back();
  if (rows.empty()) say(text::sj("ﾃﾞｰﾀが見つかりません"));
  return rows;
}

std::string Tool::past_the_cap(int row) const {
  if (!capped_ || row <= search::kMaxRows) return std::string();
  return "。5000行より後の行は --all を付けて指定します";
}

int Tool::print_rows(const std::vector<search::ListedRow>& rows, bool json) {
  // The rows are the grid's, whole; a script that needs the rest asks with --all.
  if (capped_) std::cerr << "5000行までを表示しました（すべての行は --all で表示します）\n";
  std::string line;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const search::ListedRow& row = rows[i];
    if (json) {
      nlohmann::ordered_json line = {{"row", i + 1}, {"record", row.record}};
      for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (c == 1) line["class"] = row.code.record_class();
        if (c == 2) line["attribute"] = row.code.listed_attribute();
        put_text(line, kCellNames[c], row.cells[c]);
      }
      print_line(line);
      continue;
    }
    print_plain_row(row, line);
  }
  return result(rows.empty() ? kReported : kDone);
}

int Tool::stream_rows(Options& o, int current_class) {
  capped_ = false;
  std::size_t listed = 0;
  std::string line;
  try {
    search::file_read_quiz_each(
        [&](search::ListedRow&& row) {
          ++listed;
          print_plain_row(row, line);
        },
        program_.file, program_.index, program_.defs, o.state, o.texts, current_class, program_.candidates(),
        std::numeric_limits<int>::max());
  } catch (const store::ChainStop& stop) {
    // The rows before the damage are out already: the damage is told after them.
    say(stop.message().text);
  }
  if (listed == 0) say(text::sj("ﾃﾞｰﾀが見つかりません"));
  return result(listed == 0 ? kReported : kDone);
}

int Tool::cmd_list(Options& o) {
  if (!require_open()) return kReported;
  if (o.all_rows && !o.json) return stream_rows(o, o.cls.value_or(0));
  return print_rows(listing(o, o.cls.value_or(0)), o.json);
}

int Tool::cmd_show(Options& o) {
  if (!require_open()) return kReported;
  const int row = o.numbers[0];
  const std::vector<search::ListedRow> rows = listing(o, o.cls.value_or(0));
  if (rows.empty()) return kReported;
  std::vector<std::int32_t> row_records(std::max(rows.size(), static_cast<std::size_t>(search::kMaxRows)) + 1, 0);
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
    std::cerr << row << " 行目は一覧にありません" << past_the_cap(row) << '\n';
    return kReported;
  }
  if (o.json) {
    nlohmann::ordered_json line = {{"row", row}, {"record", rows[static_cast<std::size_t>(row - 1)].record}};
    put_text(line, "caption", shown->caption);
    put_text(line, "text", shown->text);
    print_line(line);
    return result(kDone);
  }
  // CR LF inside the card is one line end on the terminal.
  std::cout << escaped(text::to_utf8(shown->caption)) << '\n' << escaped_lines(text::to_utf8(shown->text)) << '\n';
  return result(kDone);
}

int Tool::cmd_preset(Options& o) {
  if (!require_open()) return kReported;
  const int p = o.numbers[0];
  Options run;
  run.all_rows = o.all_rows;
  app::reset_search(run.state);
  int current_class = 0;
  app::apply_preset(defs::read_preset(program_.defs.preset_lines[static_cast<std::size_t>(p)]), run.state,
                    run.texts, current_class);
  if (o.all_rows && !o.json) return stream_rows(run, current_class);
  return print_rows(listing(run, current_class), o.json);
}

}  // namespace cli

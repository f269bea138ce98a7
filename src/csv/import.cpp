#include "csv/import.h"

#include <vector>

#include "csv/csv_layout.h"
#include "os/path_rule.h"
#include "os/replacing_file.h"
#include "text/cp932.h"
#include "text/exact_utf8.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace csv {
namespace {

store::QuizRecord blank_record(std::uint8_t kind, std::int32_t next) {
  store::QuizRecord r;
  r.blank_texts();
  r.kind = kind;
  r.spare_link = r.next = next;
  r.code = 0;
  return r;
}

void append_record(os::ReplacingFile& out, const store::QuizRecord& rec) {
  const store::QuizRecord::Bytes bytes = rec.encoded();
  out.append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The cards of the text's lines, written after the header; the end marker closes them.
// `next_line` gives each line in turn, cut to kLineLimit bytes, at least one; false after
// the last.
template <typename NextLine>
int import_lines(NextLine next_line, os::ReplacingFile& out) {
  // The last record made stays in hand until the next record line, since continuation
  // lines still add to its body; the header is that record until the first card.
  store::QuizRecord last = blank_record(store::kHeader, 1);
  const store::QuizRecord blank_card = blank_record(store::kCard, 0);
  int n = 0;
  std::string_view line;
  while (next_line(line)) {
    if (is_record_line(line)) {
      append_record(out, last);
      ++n;
      last = blank_card;
      last.spare_link = last.next = n + 1;
      read_record_line(line, last);
    } else if (!is_ignored_line(line)) {
      last.body.append(line);
    }
  }
  append_record(out, last);
  append_record(out, blank_record(store::kEndMarker, n + 2));
  return n;
}

}  // namespace

int import_file(os::FileLayer& fs, const std::string& csv_full_name, const std::string& target_full_name,
                os::KeepHook* keep) {
  os::TextFileIn in(fs, csv_full_name);
  os::ReplacingFile out(fs, target_full_name);
  out.keep_before_rename(keep, target_full_name, "import");
  text::TextReader& reader = in.reader();
  bool first = true;
  const int n = import_lines(
      [&](std::string_view& line) {
        if (!first && reader.eof()) return false;
        first = false;
        line = reader.read_line_view(kLineLimit);
        return true;
      },
      out);
  in.close();
  out.commit();
  return n;
}

std::optional<int> import_utf8_file(os::FileLayer& fs, const std::string& csv_full_name,
                                    const std::string& target_full_name, Unstorable& refused,
                                    os::KeepHook* keep) {
  // The lines in Shift-JIS, each where the line ends of the UTF-8 file put it, one after
  // the other in `sjis`: a byte of the exact form's (a lone LF, a byte 1A) stays inside
  // its field.
  std::string sjis;
  std::vector<std::size_t> ends;
  {
    os::TextFileIn in(fs, csv_full_name, text::LineEnds::CrOrLf);
    text::TextReader& reader = in.reader();
    int line_no = 0;
    do {
      std::string_view line = reader.read_line_view(std::string_view::npos);
      if (++line_no == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      std::string why;
      const std::optional<std::string> converted = text::from_utf8_exact(line, &why);
      if (!converted) {
        refused = Unstorable{line_no, why};
        return std::nullopt;
      }
      sjis += text::cut_bytes(*converted, kLineLimit);
      ends.push_back(sjis.size());
    } while (!reader.eof());
    in.close();
  }
  os::ReplacingFile out(fs, target_full_name);
  out.keep_before_rename(keep, target_full_name, "import");
  std::size_t k = 0;
  const int n = import_lines(
      [&](std::string_view& line) {
        if (k == ends.size()) return false;
        const std::size_t from = k == 0 ? 0 : ends[k - 1];
        line = std::string_view(sjis).substr(from, ends[k] - from);
        ++k;
        return true;
      },
      out);
  out.commit();
  return n;
}

std::optional<std::string> import_question(store::DataFile& file) {
  if (!file.exist(os::full_path(file.fs(), "QA.QAF"))) return std::nullopt;
  return text::sj("すでにQA.QAFがあります.新しく新規に作成します.");
}

std::string import_caption() { return text::sj("データインポート"); }

std::string import_count_caption() { return text::sj("ﾃﾞｰﾀｲﾝﾎﾟｰﾄ数"); }

std::optional<int> import_command(store::DataFile& file, store::ChainIndex& index, bool go_on) {
  host::Host& host = file.host();
  const std::string target = os::full_path(file.fs(), "QA.QAF");

  if (file.data_file_open) file.f_close();

  auto reopen = [&] {
    file.quiz_open();
    store::file_read_all(file, index);
  };
  if (!go_on) {
    reopen();
    return std::nullopt;
  }
  const std::optional<std::string> chosen = host.open_file_dialog(
      text::sj("CSV File |*.CSV;*.TXT"), text::sj("インポート(インポートするファイルを指定してください)"));
  if (!chosen) {
    reopen();
    return std::nullopt;
  }

  host.repaint("Form1");
  host.set_cursor(host::Cursor::Busy);
  const int n = import_file(file.fs(), *chosen, target, file.keep_hook);
  file.data_file_name = "QA.QAF";
  file.quiz_open();
  return n;
}

}  // namespace csv

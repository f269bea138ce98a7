#include "csv/export.h"

#include "csv/csv_layout.h"
#include "store/path_rule.h"
#include "store/text_io.h"
#include "text/cp932.h"
#include "text/sjis.h"

namespace csv {
namespace {

enum class WalkEnd { Finished, Stopped };

void report_foreign(store::DataFile& file) {
  file.host().message_box(text::sj("もぐら手帖のﾃﾞｰﾀﾌｧｲﾙではありません。終了します"), text::sj("警告"),
                          host::Buttons::Ok);
}

void report_damage(store::DataFile& file, std::int32_t record) {
  file.host().message_box(text::sj("ﾃﾞｰﾀ保管が異常です。終了します"), text::right_aligned(record, 4),
                          host::Buttons::Ok);
}

// The first-record table of the file being exported, from its own chain: the walk of
// file_read_all on the open file, without making it the program's data file.
store::WalkResult first_records(store::DataFile& file, store::ChainIndex& table) {
  struct OpenFlag {
    store::DataFile& file;
    ~OpenFlag() { file.data_file_open = false; }
  } flag{file};
  file.data_file_open = true;
  return store::file_read_all(file, table);
}

// Follows the chain record by record, writing each card of the class in hand; at the first
// card of a higher class it jumps to the first card of the next class number through the
// table (to the header when that class is empty, which leads on to the next jump). The
// class written is that running number. The walk ends after the physically last record.
//
// Each stretch between two jumps is bounded by the file's record count, and a link outside
// the file ends it: a damaged chain never loops or reads past the end.
WalkEnd walk(store::DataFile& file, const store::ChainIndex& table, store::ReplacingFile& out) {
  const std::int32_t total = file.file_records();
  std::int32_t p = 0;
  int w = 0;
  int n = 0;
  std::int32_t steps = 0;
  for (;;) {
    if (p < 0 || p >= total || ++steps > total) {
      report_damage(file, p);
      return WalkEnd::Stopped;
    }
    file.read_record(p);
    const store::QuizRecord& rec = file.record_buffer;
    if (rec.kind == 0 || rec.kind > 4) {
      report_foreign(file);
      return WalkEnd::Stopped;
    }
    p = rec.next;
    const int c = rec.code / 10;
    const int a = rec.code % 10;
    if (c >= w && a >= 1 && a <= 3 && rec.next >= 0) {
      if (c == w) {
        out.append(export_line(rec, n));
        out.append("\r\n");
      } else if (c <= store::kMaxClass && n < store::kMaxClass) {
        // Classes above 100 have no table entry: such a card is passed over.
        ++n;
        p = table.class_first[static_cast<std::size_t>(n)];
        file.read_record(p);
        w = file.record_buffer.code / 10;
        steps = 0;
      }
    }
    if (file.eof()) return WalkEnd::Finished;
  }
}

}  // namespace

bool export_file(store::DataFile& file, const std::string& source_full_name, const std::string& csv_full_name) {
  file.open_file(source_full_name, store::OpenMode::ReadWrite);
  store::ReplacingFile out(file.fs(), csv_full_name, store::temp_name_for(csv_full_name));

  store::ChainIndex table;
  const store::WalkResult loaded = first_records(file, table);
  WalkEnd end = WalkEnd::Stopped;
  if (loaded == store::WalkResult::Loaded) end = walk(file, table, out);

  // A stop on a foreign or damaged file leaves QA.CSV as it was (the partial copy is
  // dropped with the temporary file); the source stays closed.
  if (file.handle_open()) file.f_close();
  if (end == WalkEnd::Stopped) return false;
  out.commit();
  file.data_file_name = "QA.QAF";
  file.quiz_open();
  return true;
}

void export_command(store::DataFile& file, store::ChainIndex& index) {
  host::Host& host = file.host();
  const std::string qaf = store::full_path(file.fs(), "QA.QAF", &file.path_buf);
  const std::string folder = store::folder_of(qaf);
  const std::string csv_name = folder == "/" ? "/QA.CSV" : folder + "/QA.CSV";

  if (file.data_file_open) file.f_close();

  auto reopen = [&] {
    file.quiz_open();
    store::file_read_all(file, index);
  };
  if (file.exist(csv_name) &&
      host.message_box(text::sj("すでにQA.CSVがあります.新しく新規に作成します."), text::sj("データエクスポート"),
                       host::Buttons::OkCancel) == host::Answer::Cancel) {
    reopen();
    return;
  }
  const std::optional<std::string> chosen =
      host.open_file_dialog(text::sj("DataFile |QA.QAF"), text::sj("エクスポート(QA.QAFを指定してください)"));
  if (!chosen) {
    reopen();
    return;
  }

  host.repaint("Form1");
  host.set_cursor(host::Cursor::Busy);
  export_file(file, *chosen, csv_name);
  host.set_cursor(host::Cursor::Default);
}

}  // namespace csv

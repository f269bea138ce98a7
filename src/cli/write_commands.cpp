// The commands that write the folder: a new data file, CSV out and in, compaction.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/tool.h"
#include "csv/export.h"
#include "csv/import.h"
#include "defs/definition_files.h"
#include "store/compaction.h"
#include "os/io_result.h"
#include "store/new_data_file.h"
#include "os/path_rule.h"
#include "text/cp932.h"
#include "text/encoding_guess.h"
#include "text/sjis.h"

namespace cli {

bool Tool::data_file_there() {
  // A file that is there but cannot be used is reported with its code, not replaced.
  const int code = program_.file.probe(app::kDataFileName);
  if (code != 0 && code != os::kFileNotFound) throw os::IoError(code);
  return code == 0;
}

int Tool::refuse_overwrite(const std::string& question) {
  // The window's question, which the command line answers with --yes.
  say(question + text::sj("（置き換えるには --yes を付けます）"));
  return kReported;
}

int Tool::cmd_new(Options& o) {
  if (program_.file.data_file_open) program_.file.f_close();
  if (data_file_there() && !o.yes) return refuse_overwrite(text::sj("すでにQA.QAFがあります.新しく新規に作成します."));
  // QA.CTL goes with the new data file: both or neither, also through a kill.
  defs::will_write_definition_file(program_.file, defs::kClassFile, defs::default_class_lines());
  store::write_new_data_file(program_.file, os::full_path(program_.fs, app::kDataFileName));
  defs::write_definition_file(program_.file, defs::kClassFile, defs::default_class_lines());
  return kDone;
}

int Tool::cmd_export(Options& o) {
  const std::string csv_path = os::full_path(program_.fs, "QA.CSV");
  if (program_.file.exist("QA.CSV") && !o.yes) return refuse_overwrite(text::sj("すでにQA.CSVがあります.新しく新規に作成します."));
  const std::string source =
      o.positional.empty() ? os::full_path(program_.fs, app::kDataFileName) : o.positional[0];
  if (program_.file.data_file_open) program_.file.f_close();
  csv::export_file(program_.file, source, csv_path, o.utf8);
  return kDone;
}

void Tool::check_import_encoding(const Options& o) {
  // The start of the file, whole lines of it, decides: a line end is never inside a
  // character of either encoding.
  constexpr std::size_t kGuessBytes = std::size_t{16} << 20;
  const std::string& name = o.positional[0];
  // The import tells what keeps a file from being read, and refuses one that is not a
  // regular file without opening it (a pipe would block).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return;
  std::ifstream in(name, std::ios::binary);
  if (!in) return;
  std::string head(kGuessBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (head.size() == kGuessBytes && head.rfind('\n') != std::string::npos) head.resize(head.rfind('\n') + 1);
  const text::TextEncoding guess = text::guess_encoding(head);
  if (!o.utf8 && guess == text::TextEncoding::Utf8) {
    throw Refusal{name + " はUTF-8のテキストのようです。UTF-8のファイルは --utf8 を付けて取り込みます"};
  }
  if (o.utf8 && guess == text::TextEncoding::ShiftJis) {
    throw Refusal{name + " はShift-JISのテキストのようです。Shift-JISのファイルは --utf8 を付けずに取り込みます"};
  }
}

int Tool::cmd_import(Options& o) {
  if (program_.file.data_file_open) program_.file.f_close();
  if (data_file_there() && !o.yes) return refuse_overwrite(text::sj("すでにQA.QAFがあります.新しく新規に作成します."));
  const std::string target = os::full_path(program_.fs, app::kDataFileName);
  if (!o.utf8) {
    const int n = csv::import_file(program_.fs, o.positional[0], target, program_.file.keep_hook);
    commit_change();
    std::cout << n << '\n';
    return kDone;
  }
  csv::Unstorable refused;
  const std::optional<int> n = csv::import_utf8_file(program_.fs, o.positional[0], target, refused, program_.file.keep_hook);
  if (!n) {
    throw Refusal{o.positional[0] + " の " + std::to_string(refused.line) + " 行目: " + refused.why +
                  "。何もインポートしていません"};
  }
  commit_change();
  std::cout << *n << '\n';
  return kDone;
}

void Tool::tell_compacted(const store::Compacted& compacted) {
  for (const store::Message& m : store::compaction_messages(compacted))
    host_.message_box(m.text, m.caption, host::Buttons::Ok);
}

int Tool::cmd_compact(Options&) {
  if (!require_open()) return kReported;
  const store::Compacted compacted = store::del_record(program_.file);
  tell_compacted(compacted);
  return result(compacted.result == store::CompactResult::Done ? kDone : kReported);
}

}  // namespace cli

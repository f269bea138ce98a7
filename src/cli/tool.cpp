#include "cli/tool.h"

#include <iostream>

#include "cli/help.h"
#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/fold.h"
#include "os/io_result.h"
#include "os/path_rule.h"
#include "text/cp932.h"

namespace cli {
namespace {

// A number argument below `least` is bad usage, told before the folder is read.
void at_least(const Options& o, std::size_t k, int least, const char* what) {
  if (o.numbers.size() > k && o.numbers[k] < least) {
    throw UsageError{std::string(what) + "は " + std::to_string(least) + " からです"};
  }
}

}  // namespace

Tool::Tool(bool backups) : program_(os::posix_file_layer(), host_) {
  // A backup that cannot be made is told on standard error; the command goes on and ends
  // as it would have.
  if (backups) program_.keep_backups([](const std::string& text) { std::cerr << text::to_utf8(text) << '\n'; });
}

const Command* Tool::find_command(const std::string& name) {
  static const Command commands[] = {
      {"new", kYes, false, 0, 0, 0, &Tool::cmd_new},
      {"check", kJson, true, 0, 0, 0, &Tool::cmd_check},
      {"count", kJson, true, 0, 0, 0, &Tool::cmd_count},
      {"classes", kJson, true, 0, 0, 0, &Tool::cmd_classes},
      {"list", kFilter | kJson | kAllRows, true, 0, 0, 0, &Tool::cmd_list},
      {"show", kFilter | kJson | kAllRows, true, 1, 1, 1, &Tool::cmd_show},
      {"preset", kJson | kAllRows, true, 1, 1, 1, &Tool::cmd_preset},
      {"export", kYes | kUtf8, false, 0, 1, 0, &Tool::cmd_export},
      {"import", kYes | kUtf8, false, 1, 1, 0, &Tool::cmd_import},
      {"compact", 0, false, 0, 0, 0, &Tool::cmd_compact},
      {"add", kClass | kAttr | kCardTexts, false, 0, 0, 0, &Tool::cmd_add},
      {"insert", kFilter | kAttr | kCardTexts | kAllRows, false, 1, 1, 1, &Tool::cmd_insert},
      {"modify", kFilter | kSetCode | kCardTexts | kAllRows, false, 1, 1, 1, &Tool::cmd_modify},
      {"delete", kFilter | kAllRows, false, 1, 2, 2, &Tool::cmd_delete},
      {"class add", 0, false, 0, 1, 0, &Tool::cmd_class_add},
      {"class insert", 0, false, 1, 2, 1, &Tool::cmd_class_insert},
      {"class delete", 0, false, 1, 2, 2, &Tool::cmd_class_delete},
      {"backups", kJson | kEvery, true, 0, 0, 0, &Tool::cmd_backups},
      {"batch", 0, false, 0, 1, 0, &Tool::cmd_batch},
      {"restore", kFrom, false, 1, 1, 1, &Tool::cmd_restore},
  };
  for (const Command& c : commands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

Options Tool::checked_options(const Command& cmd, const std::vector<std::string>& args) {
  const std::string name = cmd.name;
  Options o = parse(args, cmd.takes);
  if (o.help) return o;
  if (o.positional.size() < cmd.min_args || o.positional.size() > cmd.max_args) {
    throw UsageError{o.positional.size() > cmd.max_args ? "余分な引数です: " + o.positional.back()
                                                        : name + " の引数が足りません"};
  }
  for (std::size_t k = 0; k < cmd.numbers && k < o.positional.size(); ++k) o.numbers.push_back(to_int(o.positional[k]));
  if (name == "preset" && (o.numbers[0] < 1 || o.numbers[0] > defs::kPresetCount)) {
    throw UsageError{"プリセット番号は 1 から 30 です"};
  }
  if (name == "add" && !o.cls) throw UsageError{"add には --class N が要ります"};
  if (name == "insert" || name == "modify") at_least(o, 0, 1, "行番号");
  // A search listing runs across classes: a card inserted before one of its rows would
  // stand among the cards of another class. The window enters Insert mode only while its
  // search boxes are empty; an attribute filter on a class listing is no search.
  if (name == "insert" && (!o.texts.k1.empty() || !o.texts.k2.empty() || !o.texts.note.empty())) {
    throw Refusal{"insert はクラスの一覧に挿入します: 検索ボックスに文字がある間の挿入モードと同じく、"
                  "--k1、--k2、--find-note は使えません"};
  }
  // Row 1 cannot begin a range of rows to delete: in a class listing it is the class's
  // start record.
  if (name == "delete") at_least(o, 0, 2, "削除する行番号");
  if (name == "class insert" || name == "class delete") at_least(o, 0, 1, "クラス番号");
  if (o.numbers.size() == 2 && o.numbers[1] < o.numbers[0]) throw UsageError{"範囲の終わりが始まりより前です"};
  return o;
}

const Command& Tool::named_command(std::string& name, std::vector<std::string>& args) {
  // The class commands are two words; "class" alone, or before an option, names the three.
  if (name == "class" && !args.empty() && !args.front().starts_with("-")) {
    name += " " + args.front();
    args.erase(args.begin());
  } else if (name == "class") {
    static const Command kClassCommands = {"class", 0, true, 0, 0, 0, nullptr};
    return kClassCommands;
  }
  const Command* cmd = find_command(name);
  if (!cmd) throw UsageError{"不明なコマンドです: " + name};
  return *cmd;
}

int Tool::run(std::string name, std::vector<std::string> args) {
  const Command& cmd = named_command(name, args);
  // Bad usage and texts an edit cannot store are told before any file of the folder is
  // created or read.
  Options o = checked_options(cmd, args);
  if (o.help) {
    std::cout << command_help(cmd.name, cmd.takes);
    return kDone;
  }
  if (!cmd.handler) throw UsageError{"class の後に add、insert、delete のどれかを書きます"};
  if (cmd.handler == &Tool::cmd_batch) read_batch(o);
  if (cmd.handler == &Tool::cmd_import) check_import_encoding(o);
  enter_folder(cmd, o);
  // A batch is one change: its edits' own commits wait for the batch's end.
  in_batch_ = cmd.handler == &Tool::cmd_batch;
  int code = kReported;
  try {
    code = (this->*cmd.handler)(o);
  } catch (const store::ChainStop& stop) {
    // A walk that stopped ends the command: its message on standard error, exit code 1.
    say(stop.message().text);
  }
  in_batch_ = false;
  commit_change();
  return code;
}

void Tool::enter_folder(const Command& cmd, const Options& o) {
  // What a killed change left is put right first, under the exclusive hold, before a
  // reader takes its shared one (folder_lock.h says who holds what when).
  program_.recover_folder();
  require_data_file(cmd, o);
  // One writer at a time in the folder, from the first definition file created to the
  // last byte of the command, and readers beside each other only; a folder another
  // program holds is waited for briefly, then refused.
  folder_ = os::FolderHold(program_.fs.current_dir(), cmd.reads_only ? os::Hold::Shared : os::Hold::Exclusive);
  if (cmd.reads_only) program_.file.use = store::DataFile::Use::Read;
  start_up(o.use_index);
  if (!cmd.reads_only) change_.emplace(program_.file, cmd.name);
}

void Tool::commit_change() {
  if (!change_ || in_batch_) return;
  change_->commit();
  change_.reset();
}

void Tool::start_up(bool use_index) {
  // Every command starts as the desktop program does: the definition files, then the
  // data file of the working directory.
  search::fill_fold_tables();
  program_.load_class_list();
  defs::relist_classes(program_.defs);
  program_.load_field_lists();
  program_.load_presets();
  if (use_index) program_.use_search_index();
  try {
    start_walk_ = program_.open_data_file_at_start();
  } catch (const store::ChainStop& stop) {
    // Told once, here; a command on a damaged chain goes on with what the walk reached,
    // one on a file of another kind does nothing (require_open).
    say(stop.message().text);
    start_walk_ = store::walk_result(stop);
  }
}

void Tool::require_data_file(const Command& cmd, const Options& o) {
  // These make a data file, or work on the backups, which stay when QA.QAF has gone.
  const std::string name = cmd.name;
  if (name == "new" || name == "import" || name == "backups" || name == "restore") return;
  const bool other_source = name == "export" && !o.positional.empty();
  const std::string source = other_source ? o.positional[0] : os::full_path(program_.fs, app::kDataFileName);
  os::FileId id;
  if (program_.fs.identity(source, id) != os::kFileNotFound) return;
  // Start-up would write the definition files into a folder that is no card folder.
  if (other_source) throw Refusal{source + "がありません"};
  throw Refusal{"このフォルダにはQA.QAFがありません（mogura new で作成、mogura import FILE で取り込みます）"};
}

void Tool::index_behind() { program_.index_behind(); }

void Tool::say(const std::string& sjis) { host_.message_box(sjis, "", host::Buttons::Ok); }

int Tool::result(int code) const { return code == kDone && host_.messages_shown > 0 ? kReported : code; }

bool Tool::require_open() {
  if (start_walk_ == store::WalkResult::ForeignFile) return false;
  if (!program_.file.data_file_open) throw os::IoError(os::kFileNotFound);
  return true;
}

}  // namespace cli

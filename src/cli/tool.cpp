#include "cli/tool.h"

#include <iostream>

#include "defs/definition_files.h"
#include "defs/presets.h"
#include "search/fold.h"
#include "store/io_result.h"
#include "store/path_rule.h"

namespace cli {

Tool::Tool() : program_(store::posix_file_layer(), host_) {}

int Tool::run(const std::string& name, const std::vector<std::string>& args) {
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
  if (o.use_index) program_.use_search_index();
  start_walk_ = program_.open_data_file_at_start();
  const int code = (this->*cmd->handler)(o);
  std::cout.flush();
  program_.index_behind();
  return code;
}

void Tool::say(const std::string& sjis) { host_.message_box(sjis, "", host::Buttons::Ok); }

int Tool::result(int code) const { return code == kDone && host_.messages_shown > 0 ? kReported : code; }

bool Tool::require_open() {
  if (start_walk_ == store::WalkResult::ForeignFile) return false;
  if (!program_.file.data_file_open) throw store::IoError(store::kFileNotFound);
  return true;
}

}  // namespace cli

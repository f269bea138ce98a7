// Class maintenance: a class added after the last, inserted at K, or classes K to TO
// deleted, on the same steps as the class list's clicks in the edit modes. A NAME is
// then given to the new class as the Class page of the definition dialog gives it.
#include <algorithm>

#include "cli/tool.h"
#include "defs/definition_files.h"
#include "edit/class_maintenance.h"
#include "text/text_file.h"

namespace cli {
namespace {

std::string number_prefix(int k) { return std::to_string(k) + "."; }

// The NAME of class k in Shift-JIS, refused when its line "k.NAME" would not fit the
// class list's 20 bytes, or would not read back as one line of it.
std::string class_name_text(int k, const std::string& utf8_name) {
  const std::string prefix = number_prefix(k);
  const std::string field = "クラス名 (\"" + prefix + "\" の後)";
  std::string name = field_text(utf8_name, field, static_cast<std::size_t>(defs::kClassBytes) - prefix.size(), false);
  if (const std::size_t at = text::first_line_break(name); at != std::string::npos) {
    throw Refusal{field + ": この文字は保存できません (" + std::string(text::line_break_name(name[at])) + ")"};
  }
  return name;
}

// True when the class command was done; a refusal's message goes to standard error as
// the window shows it (and so counts as reported).
bool done(host::Host& host, edit::ClassCommand command, edit::ClassChange change) {
  if (const std::optional<std::string> why = edit::refusal_text(change))
    host.message_box(*why, edit::class_caption(command), host::Buttons::Ok);
  return change == edit::ClassChange::Done;
}

}  // namespace

void Tool::reload_classes() {
  program_.load_class_list();
  defs::relist_classes(program_.defs);
}

void Tool::name_class(int k, const std::string& sjis_name) {
  defs::Definitions& d = program_.defs;
  // The page shows the listed classes, one a line; line k is typed over.
  std::vector<std::string> page(d.class_names.begin() + 1, d.class_names.begin() + 1 + d.class_count);
  page[static_cast<std::size_t>(k - 1)] = number_prefix(k) + sjis_name;
  defs::save_definition_page(program_.file, page, d.class_names, defs::kClassLimit, defs::kClassBytes,
                             defs::kClassFile);
  defs::relist_classes(d);
}

void Tool::require_class(int k) const {
  if (k > program_.defs.class_count) {
    throw Refusal{"クラス " + std::to_string(k) + " はクラスリストにありません (クラスの数: " +
                  std::to_string(program_.defs.class_count) + ")"};
  }
}

int Tool::cmd_class_add(Options& o) {
  if (!require_open()) return kReported;
  host_.confirms = true;
  // The line named is the new class's own: after the last one, or that of a class emptied
  // of its cards, which the new start record fills.
  const int k = std::max(edit::added_class_number(program_.file, program_.index), 1);
  const std::optional<std::string> name =
      o.positional.empty() ? std::nullopt : std::optional(class_name_text(k, o.positional[0]));
  if (!done(host_, edit::ClassCommand::Add, edit::add_class(program_.file, program_.index, program_.defs)))
    return kReported;
  reload_classes();
  // With no class listed the class list stays empty: there is no line to name.
  if (name && program_.defs.class_count >= k) name_class(k, *name);
  return result(kDone);
}

int Tool::cmd_class_insert(Options& o) {
  if (!require_open()) return kReported;
  host_.confirms = true;
  const int k = o.numbers[0];
  require_class(k);
  const std::optional<std::string> name =
      o.positional.size() < 2 ? std::nullopt : std::optional(class_name_text(k, o.positional[1]));
  int selected_row = 0;
  if (!done(host_, edit::ClassCommand::Insert,
            edit::insert_class(program_.file, program_.index, program_.defs, k - 1, selected_row))) {
    return kReported;
  }
  reload_classes();
  program_.walk();
  if (name) name_class(k, *name);
  return result(kDone);
}

int Tool::cmd_class_delete(Options& o) {
  if (!require_open()) return kReported;
  host_.confirms = true;
  const int first = o.numbers[0], last = o.numbers.size() > 1 ? o.numbers[1] : first;
  require_class(last);
  store::Compacted compacted;
  const edit::ClassChange change =
      edit::delete_classes(program_.file, program_.index, program_.defs, first, last, &compacted);
  tell_compacted(compacted);
  if (!done(host_, edit::ClassCommand::Delete, change)) {
    return kReported;
  }
  reload_classes();
  return result(kDone);
}

}  // namespace cli

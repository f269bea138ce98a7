// batch: many edits in one command. Each line of the input is one edit as a JSON object,
// {"op": "add", "class": 2, "subject": "..."}, checked as the command of the same name
// checks its arguments, and run on the same steps, in order, as one change of the folder.
// A line that is refused is named, and nothing of the batch is written: every line is
// checked before the first write, and a run of Adds is planned whole before it is written.
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

#include "cli/tool.h"
#include "defs/definition_files.h"
#include "edit/append_run.h"
#include "text/cp932.h"

namespace cli {
namespace {

// The keys of a line that stand for an option, by the command's option groups.
struct Key {
  const char* key;
  const char* option;
  unsigned takes;
};
constexpr Key kOptionKeys[] = {
    {"class", "--class", kClass | kFilter}, {"attr", "--attr", kAttr},
    {"set_class", "--set-class", kSetCode}, {"set_attr", "--set-attr", kSetCode},
    {"note", "--note", kCardTexts},         {"title", "--title", kCardTexts},
    {"subject", "--subject", kCardTexts},   {"body", "--body", kCardTexts},
    {"k1", "--k1", kFilter},                {"k2", "--k2", kFilter},
    {"attrs", "--attrs", kFilter},          {"and", "--and", kFilter},
    {"range", "--range", kFilter},          {"aimai", "--aimai", kFilter},
    {"all", "--all", kAllRows},
};
// The keys of the arguments, in their order on the command line.
constexpr const char* kArgumentKeys[] = {"row", "k", "to", "name"};

std::string value_text(const std::string& key, const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  throw UsageError{key + " には文字列か数値を書きます"};
}

// The edit a line names, and the command line it stands for.
std::pair<const Command*, std::vector<std::string>> line_command(const std::string& line,
                                                                 const Command* (*find)(const std::string&)) {
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw UsageError{"JSON のオブジェクトではありません"};
  if (!j.contains("op") || !j["op"].is_string()) throw UsageError{"\"op\" がありません"};
  const std::string name = j["op"].get<std::string>();
  static constexpr const char* edits[] = {"add", "insert", "modify", "delete", "class add", "class insert", "class delete"};
  const Command* cmd = find(name);
  if (!cmd || std::find(std::begin(edits), std::end(edits), name) == std::end(edits)) {
    throw UsageError{"batch に編集 \"" + name + "\" はありません"};
  }
  std::vector<std::string> args;
  for (const char* key : kArgumentKeys) {
    if (j.contains(key)) args.push_back(value_text(key, j[key]));
  }
  for (const auto& [key, v] : j.items()) {
    if (key == "op" || std::find(std::begin(kArgumentKeys), std::end(kArgumentKeys), key) != std::end(kArgumentKeys)) {
      continue;
    }
    std::string option;
    for (const Key& k : kOptionKeys) {
      if (key == k.key && (cmd->takes & k.takes)) option = k.option;
    }
    // The filter's note is find_note, whatever the command's flag for it is.
    if (key == "find_note" && (cmd->takes & kFilter)) option = cmd->takes & kCardTexts ? "--find-note" : "--note";
    if (option.empty()) throw UsageError{name + " にキー " + key + " はありません"};
    if (v.is_boolean()) {
      if (v.get<bool>()) args.push_back(option);
      continue;
    }
    args.push_back(option);
    args.push_back(value_text(key, v));
  }
  return {cmd, args};
}

// Standard output held back until the whole batch is written.
class HeldOutput {
 public:
  HeldOutput() : was_(std::cout.rdbuf(held_.rdbuf())) {}
  ~HeldOutput() { std::cout.rdbuf(was_); }
  void release() {
    std::cout.rdbuf(was_);
    std::cout << held_.str();
  }

 private:
  std::ostringstream held_;
  std::streambuf* was_;
};

bool plannable_add(const BatchLine& line) {
  return std::string_view(line.cmd->name) == "add" && *line.options.cls >= 1 && *line.options.cls <= store::kMaxClass;
}

// "W の N 行目: ": how a refusal names the line of the batch it is of.
std::string line_named(const std::string& where, int number) {
  return where + " の " + std::to_string(number) + " 行目: ";
}

Refusal refused(const std::string& where, int number, const std::string& why) {
  return Refusal{line_named(where, number) + why + "。何も書き込んでいません"};
}

// A folder of the system's temporary files, removed with all it holds at the end, and
// the working directory it was entered from, entered again.
class TrialFolder {
 public:
  TrialFolder() : home_(std::filesystem::current_path()) {
    std::string name = (std::filesystem::temp_directory_path() / "mogura-batch-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category());
    path_ = name;
  }
  ~TrialFolder() {
    std::error_code ignored;
    std::filesystem::current_path(home_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TrialFolder(const TrialFolder&) = delete;
  TrialFolder& operator=(const TrialFolder&) = delete;
  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path home_, path_;
};

}  // namespace

void Tool::read_batch(const Options& o) {
  const std::string source = o.positional.empty() || o.positional[0] == "-" ? std::string() : o.positional[0];
  batch_.where = source.empty() ? "標準入力" : source;
  std::ifstream file;
  if (!source.empty()) {
    file.open(source, std::ios::binary);
    if (!file) throw Refusal{source + " を読めません"};
  }
  std::istream& in = source.empty() ? std::cin : file;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    try {
      auto [cmd, args] = line_command(text, &Tool::find_command);
      batch_.lines.push_back({number, cmd, checked_options(*cmd, args)});
    } catch (const UsageError& e) {
      throw refused(batch_.where, number, e.what);
    } catch (const Refusal& e) {
      throw refused(batch_.where, number, e.what);
    }
  }
}

int Tool::cmd_batch(Options&) {
  std::vector<BatchLine>& lines = batch_.lines;
  const std::string& where = batch_.where;
  if (!require_open()) return kReported;
  // Adds alone are planned whole on the folder itself before anything is written; other
  // edits find their rows in listings of what the lines before them wrote, so the lines
  // are tried on a copy first.
  std::optional<edit::AppendRun> planned;
  if (std::all_of(lines.begin(), lines.end(), plannable_add)) planned.emplace(program_.file, program_.index);
  if (!planned || !planned->usable()) try_on_copy(lines, where);
  HeldOutput output;
  apply_lines(std::move(lines), where, planned ? &*planned : nullptr);
  output.release();
  return result(kDone);
}

void Tool::try_on_copy(const std::vector<BatchLine>& lines, const std::string& where) {
  TrialFolder trial_folder;
  // The data file and the definition files: the edits read and write nothing else.
  for (const char* name : {app::kDataFileName, defs::kClassFile, defs::kFieldFile, defs::kTitleFile, defs::kAttrFile,
                           defs::kPresetFile}) {
    const std::filesystem::path from = trial_folder.home() / name;
    if (std::filesystem::is_regular_file(from)) std::filesystem::copy_file(from, trial_folder.path() / name);
  }
  std::filesystem::current_path(trial_folder.path());
  Tool trial(false);
  trial.folder_ = os::FolderHold(trial_folder.path().string());
  trial.start_up(false);
  HeldOutput discarded;
  trial.apply_lines(lines, where, nullptr);
}

void Tool::apply_lines(std::vector<BatchLine> lines, const std::string& where, edit::AppendRun* first_run) {
  for (std::size_t i = 0; i < lines.size();) {
    if (plannable_add(lines[i])) {
      std::optional<edit::AppendRun> made;
      edit::AppendRun& run = i == 0 && first_run ? *first_run : made.emplace(program_.file, program_.index);
      if (run.usable()) {
        std::size_t k = i;
        for (; k < lines.size() && plannable_add(lines[k]); ++k) {
          const Options& line = lines[k].options;
          // The Add of a class that lists no card is refused as the command refuses it.
          if (!run.listed(*line.cls)) {
            say(text::sj("ﾃﾞｰﾀが見つかりません"));
            throw refused(where, lines[k].number, "クラス " + std::to_string(*line.cls) + " には後ろに追加するカードがありません");
          }
          std::cout << run.add(*line.cls, [&](store::QuizRecord& rec) { fill_card(rec, line.card, false); }) << '\n';
        }
        try {
          run.commit();
        } catch (const store::ChainStop& stop) {
          say(stop.message().text);
          throw refused(where, lines[i].number, "チェーンがすべてのカードを保てません");
        }
        program_.walk();
        i = k;
        continue;
      }
    }
    BatchLine& line = lines[i];
    const int told = host_.messages_shown;
    try {
      const int code = (this->*line.cmd->handler)(line.options);
      if (host_.messages_shown > told || (code != kDone && code != kReported)) {
        throw refused(where, line.number, "上のとおり断られました");
      }
    } catch (const Refusal& e) {
      if (e.what.find(" 行目: ") != std::string::npos && e.what.starts_with(where + " の ")) throw;
      throw refused(where, line.number, e.what);
    } catch (const store::ChainStop& stop) {
      say(stop.message().text);
      throw refused(where, line.number, "上のとおり断られました");
    }
    ++i;
  }
}

}  // namespace cli

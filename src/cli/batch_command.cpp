// batch: many edits in one command. Each line of the input is one edit as a JSON object,
// {"op": "add", "class": 2, "subject": "..."}, checked as the command of the same name
// checks its arguments, and run on the same steps, in order, as one change of the folder.
// A line that is refused is named, and nothing of the batch is written: every line is
// checked before the first write, and a run of Adds is planned whole before it is written.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/tool.h"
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
};
// The keys of the arguments, in their order on the command line.
constexpr const char* kArgumentKeys[] = {"row", "k", "to", "name"};

std::string value_text(const std::string& key, const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  throw UsageError{key + " takes a text or a number"};
}

// The command line a line stands for.
std::pair<std::string, std::vector<std::string>> line_command(const std::string& line) {
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw UsageError{"not a JSON object"};
  if (!j.contains("op") || !j["op"].is_string()) throw UsageError{"no \"op\""};
  const std::string name = j["op"].get<std::string>();
  std::vector<std::string> args;
  for (const char* key : kArgumentKeys) {
    if (j.contains(key)) args.push_back(value_text(key, j[key]));
  }
  for (const auto& [key, v] : j.items()) {
    if (key == "op" || std::find(std::begin(kArgumentKeys), std::end(kArgumentKeys), key) != std::end(kArgumentKeys)) {
      continue;
    }
    // The filter's note is find_note, whatever the command's flag for it is.
    const std::string option = key == "find_note" ? "--find-note" : std::string();
    const Key* k = nullptr;
    for (const Key& o : kOptionKeys) {
      if (key == o.key) k = &o;
    }
    if (!k && option.empty()) throw UsageError{"unknown key " + key};
    if (v.is_boolean()) {
      if (v.get<bool>()) args.push_back(k ? k->option : option);
      continue;
    }
    args.push_back(k ? k->option : option);
    args.push_back(value_text(key, v));
  }
  return {name, args};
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

}  // namespace

struct BatchLine {
  int number;
  const Command* cmd;
  Options options;
};

int Tool::cmd_batch(Options& o) {
  const std::string source = o.positional.empty() || o.positional[0] == "-" ? std::string() : o.positional[0];
  const std::string where = source.empty() ? "standard input" : source;
  std::ifstream file;
  if (!source.empty()) {
    file.open(source, std::ios::binary);
    if (!file) throw Refusal{"cannot read " + source};
  }
  std::istream& in = source.empty() ? std::cin : file;
  const auto refused = [&](int number, const std::string& why) {
    return Refusal{where + " line " + std::to_string(number) + ": " + why + "; nothing written"};
  };
  // Every line is checked as its command checks its arguments before anything is read.
  std::vector<BatchLine> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    try {
      auto [name, args] = line_command(text);
      const Command* cmd = find_command(name);
      if (!cmd || cmd->reads_only || cmd->handler == &Tool::cmd_batch || !(name == "add" || name == "insert" || name == "modify" ||
                                                                       name == "delete" || name.starts_with("class "))) {
        throw UsageError{"no edit \"" + name + "\" in a batch"};
      }
      lines.push_back({number, cmd, checked_options(*cmd, args)});
    } catch (const UsageError& e) {
      throw refused(number, e.what);
    } catch (const Refusal& e) {
      throw refused(number, e.what);
    }
  }
  if (!require_open()) return kReported;
  HeldOutput output;
  for (std::size_t i = 0; i < lines.size();) {
    if (lines[i].cmd->handler == &Tool::cmd_add) {
      edit::AppendRun run(program_.file, program_.index);
      if (run.usable()) {
        std::size_t k = i;
        for (; k < lines.size() && lines[k].cmd->handler == &Tool::cmd_add; ++k) {
          const Options& line = lines[k].options;
          const int cls = *line.cls;
          if (cls < 1 || cls > store::kMaxClass) break;
          // The Add of a class that lists no card is refused as the command refuses it.
          if (!run.listed(cls)) {
            say(text::sj("ﾃﾞｰﾀが見つかりません"));
            throw refused(lines[k].number, "class " + std::to_string(cls) + " lists no card to add behind");
          }
          std::cout << run.add(cls, [&](store::QuizRecord& rec) { fill_card(rec, line.card, false); }) << '\n';
        }
        if (!run.commit()) throw refused(lines[i].number, "the chain would not keep every card");
        program_.walk();
        i = k;
        continue;
      }
    }
    BatchLine& line = lines[i];
    const int told = host_.messages_shown;
    try {
      const int code = (this->*line.cmd->handler)(line.options);
      if (host_.messages_shown > told || (code != kDone && code != kReported)) throw refused(line.number, "refused");
    } catch (const Refusal& e) {
      if (e.what.starts_with(where + " line ")) throw;
      throw refused(line.number, e.what);
    }
    ++i;
  }
  output.release();
  return result(kDone);
}

}  // namespace cli

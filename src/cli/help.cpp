/*
 * Builds the tool's help and version texts as UTF-8 strings and returns them, leaving the printing
 * to the caller. Two constant tables feed them: one holds the usage and description of each
 * command, the other the option lines, keyed by group bits. The program help walks the whole
 * command table, while the help of one command looks up its entry and adds the option lines that
 * its `takes` mask selects. Wording kept in the tables is therefore shared by both kinds of help.
 */
#include "cli/help.h"

#include <string_view>

#include "cli/options.h"

namespace cli {
namespace {

// The help of one command prints `what` whole, while the lists of commands cut it at the first
// line break, so its first line has to make sense alone.
struct CommandText {
  const char* name;
  const char* usage;  // after "mogura [-C DIR] "
  const char* what;   // the first line is the command's line in the program's help
};
// The order here is the order of the program help. The names are lookup keys matched exactly, with
// a single space in those of two words such as "class add".
constexpr CommandText kCommands[] = {
    {"new", "new [--yes]", "QA.QAF と QA.CTL を新しく作ります。QA.QAF があるときは --yes で作り直します。"},
    {"check", "check [--json]", "QA.QAF をチェックし、データファイルのチェックの4つの件数を出します。"},
    {"count", "count [--json]", "チェーンをたどって数えたカードの枚数を出します。"},
    {"classes", "classes [--json]", "クラスリストのクラス名を1行に1つ出します。"},
    {"list", "list [--class N] [FILTER] [--all] [--json]",
     "クラス N のカード、またはキーワードの検索結果を一覧します。\n"
     "1行に1枚、タブ区切りで、グリッドの列の後にレコード番号です。"},
    {"show", "show ROW [--class N] [FILTER] [--all] [--json]", "一覧の ROW 行目のカードを表示します。"},
    {"preset", "preset N [--all] [--json]", "検索プリセット N (1 から 30) で検索し、一覧します。"},
    {"export", "export [FILE] [--yes] [--utf8]",
     "FILE (省略時は QA.QAF) のカードを QA.CSV に書き出します。\n"
     "QA.CSV があるときは --yes で作り直します。"},
    {"import", "import FILE [--yes] [--utf8]",
     "CSV ファイル FILE から QA.QAF を作り、インポートした枚数を出します。\n"
     "QA.QAF があるときは --yes で作り直します。"},
    {"compact", "compact", "データファイルをチェーンの順に詰め直します (データの整理)。"},
    {"add", "add --class N [--attr A] [CARD]", "クラス N の最後にカードを追加し、そのレコード番号を出します。"},
    {"insert", "insert ROW [--class N] [FILTER] [--all] [--attr A] [CARD]",
     "一覧の ROW 行目の前にカードを挿入し、そのレコード番号を出します。\n"
     "クラスの一覧に挿入します: --k1、--k2、--find-note は使えません。"},
    {"modify", "modify ROW [--class N] [FILTER] [--all] [--set-class N] [--set-attr A] [CARD]",
     "一覧の ROW 行目のカードを変更します。指定しない項目はそのままです。"},
    {"delete", "delete ROW [TO] [--class N] [FILTER] [--all]",
     "一覧の ROW 行目から TO 行目までを削除し、削除した枚数を出します。\n"
     "ROW は 2 からです (クラスの一覧の1行目はクラスの先頭のカードです)。"},
    {"class add", "class add [NAME]", "最後のクラスの後にクラスを追加します。NAME はそのクラス名です。"},
    {"class insert", "class insert K [NAME]",
     "K 番目にクラスを挿入します。K 以降のクラスは1つずつ後ろに移ります。"},
    {"class delete", "class delete K [TO]", "クラス K から TO までを、そのカードごと削除します。"},
    {"batch", "batch [FILE]",
     "FILE (省略時と - は標準入力) の編集を1つのコマンドとして行います。\n"
     "1行に1つの JSON オブジェクトです: {\"op\":\"add\",\"class\":2,\"subject\":\"...\"}\n"
     "どれかの行が断られたときは、何も書き込みません。"},
    {"backups", "backups [--all] [--json]",
     "このフォルダのバックアップを新しい順 (1 が最新) に、使う容量とともに一覧します。"},
    {"restore", "restore N [--from DIR]",
     "バックアップ N の状態に戻します。いまの状態は先にバックアップとして残ります。"},
};

// The options of each group a command takes, in the order of the help.
struct OptionText {
  // A mask of one or more bits: the lines are shown when the command takes at least one of them,
  // so --class appears for kClass or kFilter alone.
  unsigned group;
  // Appended as it stands, so each text has to end in its own line break.
  const char* lines;
};
// --all stands here twice because its meaning depends on the group: every folder under kEvery,
// rows past the limit under kAllRows.
constexpr OptionText kOptions[] = {
    {kClass | kFilter, "  --class N         クラス N\n"},
    {kFilter,
     "  --k1 TEXT         検索キーワード1 (20バイトまで)\n"
     "  --k2 TEXT         検索キーワード2 (20バイトまで)\n"
     "  --and             キーワードを AND で検索します (省略時は OR)\n"
     "  --range           検索をクラス N の中に限ります\n"
     "  --attrs DIGITS    一覧する属性 (1 から 3 の数字、例 13)\n"
     "  --aimai           全角と半角、カタカナを区別せずに検索します\n"},
    {kAttr, "  --attr A          属性 A (1 から 3)\n"},
    {kSetCode,
     "  --set-class N     クラスを N に変えます\n"
     "  --set-attr A      属性を A (1 から 3) に変えます\n"},
    {kCardTexts,
     "  --note TEXT       ノート (10バイトまで)\n"
     "  --title TEXT      タイトル (6バイトまで)\n"
     "  --subject TEXT    質問 (128バイトまで)\n"
     "  --body TEXT       答え (175バイトまで)\n"},
    {kYes, "  --yes             あるファイルを作り直します\n"},
    {kUtf8, "  --utf8            CSV を UTF-8 で読み書きします (省略時は Shift-JIS)\n"},
    {kEvery, "  --all             すべてのフォルダのバックアップを一覧します\n"},
    {kAllRows, "  --all             5000行を超えても、すべての行を一覧し、指定できます\n"},
    {kFrom, "  --from DIR        フォルダ DIR のバックアップから戻します\n"},
    {kJson, "  --json            1行に1つの JSON オブジェクトで出します\n"},
};

// The pointer is into the constant table, so it stays valid and nobody frees it; an unknown name
// gives nullptr.
const CommandText* find_text(std::string_view name) {
  for (const CommandText& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// With no line break, find gives npos and substr then takes the whole text, so a description of
// one line comes back complete.
std::string first_line(const char* text) {
  const std::string_view t = text;
  return std::string(t.substr(0, t.find('\n')));
}

// The note of the search options, where a card's own note is also an option.
std::string filter_note(unsigned takes) {
  // Must stay a test of its own: the result is appended without a further check, and a command
  // without search options gets an empty string.
  if (!(takes & kFilter)) return std::string();
  return takes & kCardTexts ? "  --find-note TEXT  ノートの検索キーワード (10バイトまで)\n"
                            : "  --note TEXT       ノートの検索キーワード (10バイトまで)\n";
}

std::string class_commands_help() {
  std::string out = "使い方: mogura [-C DIR] class add|insert|delete ...\n";
  for (const char* name : {"class add", "class insert", "class delete"}) {
    // Dereferenced without a test for nullptr, so these three names must stay in kCommands,
    // spelled the same.
    const CommandText& c = *find_text(name);
    out += "  mogura " + std::string(c.usage) + "\n      " + first_line(c.what) + "\n";
  }
  return out + "それぞれの使い方は mogura class add --help のように出します。\n";
}

}  // namespace

// The FILTER and CARD summaries below are written out by hand, not drawn from kOptions, so a
// change to those options has to be made in both places.
std::string program_help() {
  std::string out =
      "使い方: mogura [-C DIR] [--no-index] COMMAND [引数...]\n"
      "もぐら手帖のカードを端末から扱います。使うファイルは、いまのフォルダ\n"
      "(-C DIR では DIR) の QA.QAF と定義ファイルです。\n\n"
      "コマンド:\n";
  for (const CommandText& c : kCommands) out += "  " + std::string(c.usage) + "\n      " + first_line(c.what) + "\n";
  return out +
         "\n"
         "FILTER: --k1 TEXT --k2 TEXT --note TEXT --and --range --attrs DIGITS --aimai\n"
         "        (insert と modify では、ノートの検索キーワードは --find-note TEXT)\n"
         "CARD:   --note TEXT --title TEXT --subject TEXT --body TEXT\n\n"
         "  -C DIR        フォルダ DIR で動きます\n"
         "  --no-index    検索インデックスを読まず、作りません (どのコマンドにも使えます)\n"
         "  --help, -h    このヘルプを出します (mogura COMMAND --help はコマンドの使い方)\n"
         "  --version     名前とバージョンを出します\n";
}

std::string command_help(const std::string& name, unsigned takes) {
  // Tested before the lookup, as "class" alone has no entry in the table and would otherwise get
  // the program help.
  if (name == "class") return class_commands_help();
  const CommandText* c = find_text(name);
  if (!c) return program_help();
  std::string out = "使い方: mogura [-C DIR] " + std::string(c->usage) + "\n" + c->what + "\n\n";
  for (const OptionText& o : kOptions) {
    if (takes & o.group) out += o.lines;
    // Equality, not a bit test: the --class entry also carries the kFilter bit, and with & the
    // note line would be added after it as well, so twice.
    if (o.group == kFilter) out += filter_note(takes);
  }
  return out +
         "  --no-index        検索インデックスを読まず、作りません\n"
         "  --help, -h        この使い方を出します\n";
}

// True for just the names that command_help answers with a text of their own, instead of falling
// back to the program help.
bool has_help(const std::string& name) { return name == "class" || find_text(name); }

std::string version_text() { return std::string("mogura ") + MOGURA_VERSION + "\n"; }

}  // namespace cli

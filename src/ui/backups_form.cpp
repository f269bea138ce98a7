/*
 * Lists the backups each time the dialog is activated and puts the chosen one back. The list taken
 * at activation is kept in shown_, in the order of the rows, so a row's index picks the backup
 * both for the question and for the restore. The dialog closes itself only after a restore that
 * was done.
 */
#include "ui/backups_form.h"

#include <ctime>

#include "text/cp932.h"

namespace ui {
namespace {

// What came after a backup, in the window's words; a word of a newer version as it is.
std::string next_step(const std::string& reason) {
  static const struct {
    const char* reason;
    const char* words;
  } kSteps[] = {
      {"compact", "データの整理"},     {"delete", "カードの削除"},        {"class-delete", "クラスの削除"},
      {"import", "CSVの読み込み"},     {"new", "新規作成"},               {"restore", "バックアップから戻す"},
      {"session", "編集"},             {"editing", "編集"},               {"add", "カードの追加"},
      {"insert", "カードの挿入"},      {"modify", "カードの修正"},        {"class", "クラスの変更"},
      {"class-add", "クラスの追加"},   {"class-insert", "クラスの挿入"},  {"save", "保存"},
  };
  for (const auto& s : kSteps) {
    if (reason == s.reason) return text::sj(s.words);
  }
  // An unlisted reason is returned as its own bytes, without conversion by sj.
  return reason;
}

}  // namespace

BackupsForm::BackupsForm(app::Program& program) : prog_(program) {
  caption = text::sj("バックアップから戻す");
  BitBtn1.caption = text::sj("戻す");
  BitBtn2.caption = text::sj("キャンセル");
}

std::string BackupsForm::row_text(const backup::Backup& b) {
  const std::time_t t = static_cast<std::time_t>(b.time);
  std::tm tm{};
  localtime_r(&t, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
  // A negative card count is shown as "-", while 0 is a real count and gets its unit.
  const std::string cards = b.cards >= 0 ? std::to_string(b.cards) + text::sj("枚") : "-";
  return std::string(when) + "  " + cards + "  " + text::sj("次: ") + next_step(b.reason);
}

void BackupsForm::FormActivate() {
  // Cleared on each activation, so the result of an earlier showing does not carry over.
  restored = false;
  shown_ = prog_.backups();
  ListBox1.clear();
  for (const backup::Backup& b : shown_) ListBox1.add(row_text(b));
  ListBox1.item_index = shown_.empty() ? -1 : 0;
  if (!shown_.empty()) ListBox1.set_selected(0, true);
  Label1.caption = text::sj(shown_.empty() ? "このフォルダのバックアップはありません。"
                                           : "戻す状態を選んでください（新しい順）。");
}

void BackupsForm::BitBtn1Click() {
  const int chosen = ListBox1.item_index;
  // With no backups item_index is -1, so the button does nothing.
  if (chosen < 0 || chosen >= static_cast<int>(shown_.size())) return;
  const host::Answer a = prog_.host.message_box(
      text::sj("選んだバックアップの状態に戻します。いまの状態はバックアップとして残ります。\n") +
          row_text(shown_[static_cast<std::size_t>(chosen)]),
      caption, host::Buttons::OkCancel);
  if (a == host::Answer::Cancel) return;
  // The position in shown_ is passed on, so it must still match the program's own order of
  // backups.
  const app::Program::Restored r = prog_.restore_backup(static_cast<std::size_t>(chosen));
  if (!r.refusal.empty()) prog_.host.message_box(r.refusal, app::Program::restore_caption(), host::Buttons::Ok);
  // The refusal text and done are looked at separately; when done is false the dialog stays open
  // for another choice.
  restored = r.done;
  if (restored) close();
}

}  // namespace ui

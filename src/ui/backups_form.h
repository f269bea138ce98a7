// The backups dialog "バックアップから戻す": the working folder's backups, newest first,
// each with its time, its cards and what came next; the one chosen is put back after a
// confirmation, as `mogura restore` puts it back.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"
#include "host/host.h"
#include "ui/controls.h"

namespace ui {

class BackupsForm : public host::ModalForm {
 public:
  explicit BackupsForm(app::Program& program);
  std::string_view form_name() const override { return "BackupsForm"; }
  void activate() override { FormActivate(); }

  std::string caption;
  Label Label1;       // what to do, or that there is nothing to restore
  ListBox ListBox1;   // one row a backup
  Label BitBtn1, BitBtn2;  // the captions of 戻す and キャンセル
  bool restored = false;  // a backup was put back while the dialog stood

  void FormActivate();
  // 戻す: the chosen backup, once confirmed.
  void BitBtn1Click();
  // キャンセル.
  void BitBtn2Click() { close(); }

  // The row of a backup: "2026-12-21 09:25  13枚  次: 削除" (Shift-JIS).
  static std::string row_text(const backup::Backup& b);

 private:
  app::Program& prog_;
  std::vector<backup::Backup> shown_;
};

}  // namespace ui

// The definition dialog "Field" (TForm3) on the screen: five pages for the class names,
// the field labels, the titles, the attribute names and the search presets.
#pragma once

#include <QListWidget>
#include <QTabWidget>

#include <array>
#include <cstdint>

#include "ui/qt/dialog_views.h"
#include "ui/qt/form_scale.h"
#include "ui/qt/modal_view.h"
#include "ui/tform3.h"

namespace ui::qt {

class DefinitionDialogView : public ModalView {
  Q_OBJECT
 public:
  DefinitionDialogView(TForm3& form, TForm1& main, QWidget* parent);
  // The memos are filled from the form only once, when the dialog opens: what the user types
  // in them stays while presets are edited over the dialog.
  void refresh() override;

 private:
  // OK on a memo page: the memo's displayed lines become the form's lines, then the save.
  void save_page(int page, void (TForm3::*handler)());
  void mirror_memos();
  void click_preset(int row);

  TForm3& dialog_;
  FormScale scale_;
  QTabWidget* pages_ = nullptr;
  std::array<MemoBox*, 4> memos_{};  // Memo1..Memo4
  QListWidget* list_ = nullptr;      // ListBox1
  std::uint64_t list_seen_ = ~std::uint64_t{0};
  bool filled_ = false;
  bool updating_ = false;
};

}  // namespace ui::qt

/*
 * Builds the definition dialog's five pages, four with a memo and one with the preset list, and
 * carries their contents to and from the form. Edits in a memo go into the form's Memo at once,
 * while refresh fills the memos a single time and follows the form's captions and preset list on
 * each call. OK on a memo page first stores the displayed rows of that memo, then runs the page's
 * save handler through forward.
 */
#include "ui/qt/definition_dialog_view.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include "ui/qt/qt_text.h"
#include "ui/qt/version_box.h"
#include "ui/tform1.h"

namespace ui::qt {
namespace {

// Design pixels: the page control fills the 354 × 387 client area; on every page the memo
// or the list fills the area above the buttons.
constexpr int kClientWidth = 354;
constexpr int kClientHeight = 387;
constexpr int kTextFont = 16;
constexpr int kButtonFont = 13;
const QRect kEditor(12, 8, 317, 273);
const QRect kOk(12, 296, 75, 41);
// The right edge meets the editor's: 12 + 317 - 73 = 256, and 256 + 73 = 329 = 12 + 317.
const QRect kCancel(12 + 317 - 73, 296, 73, 41);

struct MemoPage {
  const char* sheet;
  const char* memo;
  const char* ok;
  void (TForm3::*save)();
};
// The row order is the page order and must match the models arrays below, since one index picks
// the page, its memo and its save handler.
const MemoPage kMemoPages[4] = {{"TabSheet1", "Memo1", "BitBtn1", &TForm3::BitBtn1Click},
                                {"TabSheet2", "Memo2", "BitBtn3", &TForm3::BitBtn3Click},
                                {"TabSheet3", "Memo3", "BitBtn4", &TForm3::BitBtn4Click},
                                {"TabSheet4", "Memo4", "BitBtn5", &TForm3::BitBtn5Click}};

}  // namespace

DefinitionDialogView::DefinitionDialogView(TForm3& form, TForm1& main, QWidget* parent)
    : ModalView(form, main, parent), dialog_(form), scale_(FormScale::for_ppi(main.scaled, main.pixels_per_inch)) {
  setObjectName(QStringLiteral("Form3"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(scale_.px(kClientWidth), scale_.px(kClientHeight));
  setFont(dialog_font(scale_.px(kTextFont)));
  const QFont button_font = dialog_font(scale_.px(kButtonFont));

  pages_ = placed(new QTabWidget(this), "PageControl1", scale_, QRect(0, 0, kClientWidth, kClientHeight));
  auto ok_button = [&](QWidget* page, const char* name, const QRect& place) {
    auto* b = placed(new QPushButton(QStringLiteral("OK"), page), name, scale_, place);
    b->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    b->setFont(button_font);
    // Without this, Enter in a dialog could press the button of whichever page has the focus.
    b->setAutoDefault(false);
    return b;
  };
  Memo* const models[4] = {&dialog_.Memo1, &dialog_.Memo2, &dialog_.Memo3, &dialog_.Memo4};
  for (int i = 0; i < 4; ++i) {
    const MemoPage& p = kMemoPages[i];
    auto* sheet = new QWidget(pages_);
    sheet->setObjectName(QString::fromLatin1(p.sheet));
    auto* memo = placed(new MemoBox(0, sheet), p.memo, scale_, kEditor);
    memo->text_file_lines = true;
    Memo* model = models[i];
    // Captures the memo and its model by pointer; the models belong to the form, which therefore
    // has to outlive this view.
    memo->on_edited = [memo, model] { model->lines = memo->sjis_lines(); };
    memos_[static_cast<std::size_t>(i)] = memo;
    auto* ok = ok_button(sheet, p.ok, kOk);
    const auto save = p.save;
    connect(ok, &QPushButton::clicked, this, [this, i, save] { save_page(i, save); });
    if (i == 0) {
      auto* cancel = placed(new QPushButton(QStringLiteral("CANCEL"), sheet), "BitBtn2", scale_, kCancel);
      cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
      cancel->setFont(button_font);
      cancel->setAutoDefault(false);
      connect(cancel, &QPushButton::clicked, this, [this] { forward([this] { dialog_.BitBtn2Click(); }); });
    }
    // Added without a title; refresh sets the titles from the form's page captions.
    pages_->addTab(sheet, QString());
  }
  auto* sheet = new QWidget(pages_);
  sheet->setObjectName(QStringLiteral("TabSheet5"));
  list_ = placed(new QListWidget(sheet), "ListBox1", scale_, kEditor);
  connect(list_, &QListWidget::clicked, this, [this](const QModelIndex& index) { click_preset(index.row()); });
  auto* ok = ok_button(sheet, "BitBtn6", kOk);
  connect(ok, &QPushButton::clicked, this, [this] {
    mirror_memos();
    forward([this] { dialog_.BitBtn6Click(); });
  });
  pages_->addTab(sheet, QString());
  // Connected after the tabs are added, because the first addTab makes page 0 current and would
  // overwrite the form's active_page. The updating_ flag holds back the same echo when refresh
  // switches the page.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
    if (!updating_) dialog_.active_page = page;
  });
}

void DefinitionDialogView::refresh() {
  updating_ = true;
  setWindowTitle(qs(dialog_.caption));
  for (int i = 0; i < pages_->count() && i < static_cast<int>(dialog_.page_captions.size()); ++i) {
    pages_->setTabText(i, qs(dialog_.page_captions[static_cast<std::size_t>(i)]));
  }
  // A second fill would overwrite what the user has typed, so later refreshes skip the memos and
  // the choice of page.
  if (!filled_) {
    const Memo* models[4] = {&dialog_.Memo1, &dialog_.Memo2, &dialog_.Memo3, &dialog_.Memo4};
    for (std::size_t i = 0; i < memos_.size(); ++i) memos_[i]->show_lines(models[i]->lines);
    if (dialog_.active_page >= 0 && dialog_.active_page < pages_->count()) pages_->setCurrentIndex(dialog_.active_page);
    filled_ = true;
  }
  const ListBox& box = dialog_.ListBox1;
  // list_seen_ starts at the largest 64-bit value, which differs from a new list's revision of 0,
  // so the first refresh fills the list.
  if (box.revision() != list_seen_) {
    list_seen_ = box.revision();
    const QSignalBlocker block(list_);
    list_->clear();
    for (const std::string& row : box.items()) list_->addItem(qs(row));
  }
  // Rebuilding the list drops its current row, so the row is compared after that step and set
  // again from the form. An index outside the list shows as no row.
  if (list_->currentRow() != box.item_index) {
    const QSignalBlocker block(list_);
    list_->setCurrentRow(box.item_index >= 0 && box.item_index < list_->count() ? box.item_index : -1);
  }
  updating_ = false;
}

// Copies whole paragraphs, not the wrapped rows; save_page replaces the lines of its own page
// afterwards.
void DefinitionDialogView::mirror_memos() {
  Memo* models[4] = {&dialog_.Memo1, &dialog_.Memo2, &dialog_.Memo3, &dialog_.Memo4};
  for (std::size_t i = 0; i < memos_.size(); ++i) models[i]->lines = memos_[i]->sjis_lines();
}

void DefinitionDialogView::save_page(int page, void (TForm3::*handler)()) {
  // Each displayed line is one line of the list: a text wider than the memo is saved as
  // the rows the memo wraps it into.
  Memo* models[4] = {&dialog_.Memo1, &dialog_.Memo2, &dialog_.Memo3, &dialog_.Memo4};
  // The order matters: mirror_memos writes all four models, so running it second would put the
  // unwrapped paragraphs back. A paragraph shown in three rows thus reaches the handler as three
  // lines.
  mirror_memos();
  models[page]->lines = memos_[static_cast<std::size_t>(page)]->displayed_lines();
  forward([this, handler] { (dialog_.*handler)(); });
}

void DefinitionDialogView::click_preset(int row) {
  ListBox& box = dialog_.ListBox1;
  box.item_index = row;
  // Leaves just the clicked row selected. Each call raises the list's revision, so the next
  // refresh rebuilds the rows and then restores the current one.
  for (int i = 0; i < box.count(); ++i) box.set_selected(i, i == row);
  // What has been typed in the memos is kept in the form while the editor is over it.
  mirror_memos();
  forward([this] { dialog_.ListBox1Click(); });
}

}  // namespace ui::qt

// The preset editor "クラス２" (TForm8) on the screen: one search preset, its two search
// texts, attribute and range flags, AND or OR, and the class of the range.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <array>

#include "ui/qt/form_scale.h"
#include "ui/qt/modal_view.h"
#include "ui/qt/search_box.h"
#include "ui/tform8.h"

class QKeyEvent;

namespace ui::qt {

class PresetEditorView : public ModalView {
  Q_OBJECT
 public:
  PresetEditorView(TForm8& form, TForm1& main, QWidget* parent);
  void refresh() override;

 protected:
  // No Cancel button: Escape does nothing, the close box leaves the preset as it was.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TForm8& editor_;
  FormScale scale_;
  std::array<QLabel*, 6> labels_{};  // Label1, Label2, Label3, Label4, Label5, Label7
  std::array<SearchBox*, 3> edits_{};  // Edit1..Edit3
  std::array<QCheckBox*, 4> checks_{};  // CheckBox1..CheckBox4
  QRadioButton* and_ = nullptr;       // RadioButton1
  QRadioButton* or_ = nullptr;        // RadioButton2
};

}  // namespace ui::qt

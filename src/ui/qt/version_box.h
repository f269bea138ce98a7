// The version box "Version Information" (TForm4) and the splash window (TForm5).
#pragma once

#include <QWidget>

#include "ui/qt/modal_view.h"
#include "ui/tform4.h"

namespace ui::qt {

class VersionBox : public ModalView {
  Q_OBJECT
 public:
  VersionBox(TForm4& form, TForm1& main, QWidget* parent);

 private:
  TForm4& box_;
};

// Stands on the screen while the main window starts; it has no behaviour of its own.
class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(const TForm5& form);
  // Shows the window and paints it at once, before start-up goes on.
  void show_now();
};

// A font of the forms: "ＭＳ Ｐゴシック" or, where it is missing, IPA P Gothic.
QFont dialog_font(int pixels, bool bold = false);

}  // namespace ui::qt

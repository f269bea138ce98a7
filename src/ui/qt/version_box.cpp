/*
 * Builds two fixed-size windows from form models, placing pictures and captions at design
 * coordinates. The version box multiplies those coordinates by the main window's scale and hands
 * its button's click back to the model. The splash uses the coordinates unscaled, and show_now
 * must get it painted without waiting for the event loop. Both draw their pictures and fonts
 * through the same two helpers.
 */
#include "ui/qt/version_box.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "ui/tform1.h"

#include "ui/qt/dialog_views.h"
#include "ui/qt/pictures.h"
#include "ui/qt/qt_text.h"

namespace ui::qt {
namespace {

const QColor kSilver(192, 192, 192);
const QColor kMaroon(128, 0, 0);

// A picture at its design place, at the form's scale.
QLabel* picture_label(QWidget* parent, const QPixmap& pm, const FormScale& scale, int x, int y) {
  auto* label = new QLabel(parent);
  const QSize size(scale.px(pm.width()), scale.px(pm.height()));
  // Where scaling leaves the size as it was, the pixmap is used untouched, which spares it a
  // smoothing pass.
  label->setPixmap(size == pm.size() ? pm : pm.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  label->setGeometry(scale.px(x), scale.px(y), size.width(), size.height());
  return label;
}

}  // namespace

// The size is in pixels, so the screen's DPI does not change it; callers that scale their window
// must scale this number too. Qt tries the families in the order listed.
QFont dialog_font(int pixels, bool bold) {
  QFont f;
  f.setFamilies({words("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// The form is kept by reference and used again when OK is clicked, so it must outlive the box.
VersionBox::VersionBox(TForm4& form, TForm1& main, QWidget* parent) : ModalView(form, main, parent), box_(form) {
  // Scaled like the other dialogs of the main window.
  const FormScale scale = FormScale::for_ppi(main.scaled, main.pixels_per_inch);
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(qs(box_.caption));
  setFixedSize(scale.px(307), scale.px(230));
  // Set before the children are made: Label2 inherits this font, and its adjustSize below measures
  // the caption with it.
  setFont(dialog_font(scale.px(12)));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kSilver);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* panel = placed(new QFrame(this), "Panel1", scale, QRect(8, 8, 291, 176));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);

  auto* icon = picture_label(panel, program_icon_picture(), scale, 10, 10);
  icon->setObjectName(QStringLiteral("Image1"));
  auto* label1 = new QLabel(qs(box_.Label1.caption), panel);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setFont(dialog_font(scale.px(16), true));
  label1->move(scale.px(62), scale.px(14));
  label1->adjustSize();
  auto* label2 = new QLabel(qs(box_.Label2.caption), panel);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->move(scale.px(64), scale.px(38));
  label2->adjustSize();
  // Centres a picture 113 wide in the panel's 291: (291 - 113) / 2 = 89, which leaves 89 on the
  // right as well.
  auto* picture = picture_label(panel, version_picture(), scale, (291 - 113) / 2, 62);
  picture->setObjectName(QStringLiteral("Image2"));

  auto* ok = placed(new QPushButton(QStringLiteral("OK"), this), "BitBtn1", scale, QRect(116, 194, 75, 25));
  ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { forward([this] { box_.BitBtn1Click(); }); });
}

// The form is only read here, for its captions; no reference to it is kept.
SplashWindow::SplashWindow(const TForm5& form) : QWidget(nullptr, Qt::Dialog) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(qs(form.caption));
  setFixedSize(353, 199);
  setFont(dialog_font(12));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, kMaroon);
  setPalette(pal);
  setAutoFillBackground(true);

  // The splash stands before start-up has chosen the scale: it keeps the design's pixels.
  auto* picture = picture_label(this, splash_picture(), FormScale{}, 16, 15);
  picture->setObjectName(QStringLiteral("Image1"));
  // The labels lie over the picture and let it show through.
  auto* label1 = new QLabel(qs(form.Label1.caption), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setFont(dialog_font(29, true));
  label1->setAttribute(Qt::WA_TranslucentBackground);
  label1->move(36, 30);
  label1->adjustSize();
  auto* label2 = new QLabel(qs(form.Label2.caption), this);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->setAttribute(Qt::WA_TranslucentBackground);
  label2->move(42, 74);
  label2->adjustSize();
}

void SplashWindow::show_now() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    // Centred in the area left free by task bars, whose origin need not be 0. With 1920 x 1040
    // free at (0, 0), the 353 x 199 window goes to (783, 420). Without a primary screen the window
    // system chooses the place.
    move(avail.x() + (avail.width() - width()) / 2, avail.y() + (avail.height() - height()) / 2);
  }
  show();
  raise();
  // show() alone leaves painting to the event loop, which may not run again until loading is over.
  // repaint() draws now, and processEvents() handles what is already queued, including events of
  // other windows.
  repaint();
  QApplication::processEvents();
}

}  // namespace ui::qt

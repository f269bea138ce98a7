#include "ui/qt/pictures.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/status_animation.h"

namespace ui::qt {
namespace {

const QColor kEarth(134, 94, 52);
const QColor kEarthDark(96, 64, 34);
const QColor kFur(84, 60, 50);
const QColor kFurLight(150, 118, 98);
const QColor kNose(236, 122, 146);
const QColor kMaroon(128, 0, 0);

// What the mole is doing: one pose for each pair of status pictures.
enum class Pose { Idle, Reading, Puzzled, Happy };

// The mole in a 48 x 48 box at (x, y), `unit` screen pixels per box pixel; `second` is
// the other picture of the pair.
void draw_mole(QPainter& p, double x, double y, double unit, Pose pose, bool second) {
  p.save();
  p.translate(x, y);
  p.scale(unit, unit);
  p.setRenderHint(QPainter::Antialiasing);
  const double lift = (pose == Pose::Happy && second) ? -2.0 : 0.0;

  // Body and face.
  p.setPen(Qt::NoPen);
  p.setBrush(kFur);
  p.drawEllipse(QRectF(11, 10 + lift, 26, 34));
  p.setBrush(kFurLight);
  p.drawEllipse(QRectF(15, 18 + lift, 18, 13));

  // Eyes: dots, or closed arcs when happy.
  p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
  if (pose == Pose::Happy) {
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(17.5, 19 + lift, 5, 4), 0, 180 * 16);
    p.drawArc(QRectF(25.5, 19 + lift, 5, 4), 0, 180 * 16);
  } else {
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(20, 21.5 + lift), 1.3, 1.3);
    p.drawEllipse(QPointF(28, 21.5 + lift), 1.3, 1.3);
  }
  // Nose: it twitches while the mole waits.
  const double nose_y = (pose == Pose::Idle && second) ? 25.5 : 26.5;
  p.setPen(Qt::NoPen);
  p.setBrush(kNose);
  p.drawEllipse(QRectF(21, nose_y + lift, 6, 4));

  // The mound it climbs out of.
  p.setBrush(kEarth);
  p.drawEllipse(QRectF(2, 37, 44, 16));
  p.setBrush(kEarthDark);
  p.drawEllipse(QPointF(10, 42), 1.5, 1);
  p.drawEllipse(QPointF(37, 44), 1.5, 1);
  p.drawEllipse(QPointF(24, 46), 1.2, 0.8);

  switch (pose) {
    case Pose::Reading: {
      // A card held up; it goes up and down as the mole reads.
      const double cy = second ? 29 : 31;
      p.setPen(QPen(QColor(90, 90, 90), 0.8));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(13, cy, 22, 11));
      p.setPen(QPen(QColor(60, 90, 200), 0.9));
      p.drawLine(QPointF(15.5, cy + 3), QPointF(32.5, cy + 3));
      p.drawLine(QPointF(15.5, cy + 5.5), QPointF(30, cy + 5.5));
      p.drawLine(QPointF(15.5, cy + 8), QPointF(27, cy + 8));
      p.setPen(Qt::NoPen);
      p.setBrush(kFurLight);
      p.drawEllipse(QRectF(10, cy + 4, 5, 4));
      p.drawEllipse(QRectF(33, cy + 4, 5, 4));
      break;
    }
    case Pose::Puzzled: {
      p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      const double qx = second ? 4 : 36;
      QPainterPath q;
      q.moveTo(qx, 6);
      q.cubicTo(qx, 1, qx + 7, 1, qx + 7, 5.5);
      q.cubicTo(qx + 7, 8.5, qx + 3.5, 8.5, qx + 3.5, 12);
      p.drawPath(q);
      p.drawPoint(QPointF(qx + 3.5, 15.5));
      p.setPen(Qt::NoPen);
      p.setBrush(kFurLight);
      p.drawEllipse(QRectF(9, 35, 6, 4));
      p.drawEllipse(QRectF(33, 35, 6, 4));
      break;
    }
    case Pose::Happy: {
      // A sparkle over one shoulder, then the other; the paws go up.
      const double sx = second ? 41 : 7;
      p.setPen(QPen(QColor(230, 170, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(sx, 3), QPointF(sx, 13));
      p.drawLine(QPointF(sx - 5, 8), QPointF(sx + 5, 8));
      p.drawLine(QPointF(sx - 3, 5), QPointF(sx + 3, 11));
      p.drawLine(QPointF(sx - 3, 11), QPointF(sx + 3, 5));
      p.setPen(Qt::NoPen);
      p.setBrush(kFurLight);
      p.drawEllipse(QRectF(7, 26 + lift, 6, 5));
      p.drawEllipse(QRectF(35, 26 + lift, 6, 5));
      break;
    }
    case Pose::Idle: {
      p.setBrush(kFurLight);
      p.drawEllipse(QRectF(11, 35, 6, 4));
      p.drawEllipse(QRectF(31, 35, 6, 4));
      break;
    }
  }
  p.restore();
}

QPixmap blank(int w, int h, const QColor& fill) {
  QPixmap pm(w, h);
  pm.fill(fill);
  return pm;
}

// A small index card, the ground of most speed button pictures.
void draw_card(QPainter& p, const QRectF& r) {
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(QColor(255, 255, 240));
  p.drawRect(r);
  p.setPen(QPen(QColor(120, 140, 200), 1));
  for (double y = r.top() + 4; y < r.bottom() - 1; y += 3) p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

}  // namespace

void StatusPictures::load() {
  pictures_.clear();
  built_in_.clear();
  for (const char* name : app::kPictureLoadOrder) {
    QImage image;
    if (QFile::exists(QString::fromLatin1(name))) image.load(QString::fromLatin1(name));
    if (image.isNull()) {
      pictures_[name] = built_in_status_picture(name[2] - '0');
      built_in_.push_back(name);
    } else {
      pictures_[name] = QPixmap::fromImage(image);
    }
  }
}

const QPixmap& StatusPictures::picture(const std::string& name) const {
  static const QPixmap none;
  const auto it = pictures_.find(name);
  return it == pictures_.end() ? none : it->second;
}

QPixmap built_in_status_picture(int n) {
  const QPixmap copy(QStringLiteral(":/pictures/BM%1.BMP").arg(n));
  if (!copy.isNull()) return copy;
  // The pairs: 1, 2 a card is shown; 3, 4 idle; 5, 6 nothing found; 7, 8 found.
  const Pose poses[] = {Pose::Reading, Pose::Idle, Pose::Puzzled, Pose::Happy};
  const int pair = (n - 1) / 2;
  QPixmap pm = blank(48, 48, Qt::white);
  QPainter p(&pm);
  draw_mole(p, 0, 0, 1.0, poses[pair < 0 || pair > 3 ? 1 : pair], n % 2 == 0);
  return pm;
}

QPixmap speed_button_picture(int button, int width, int height) {
  const char* names[] = {"show", "add", "insert", "delset", "delete", "modify", "show"};
  const QPixmap copy(QStringLiteral(":/pictures/buttons/%1.png").arg(QLatin1String(names[button >= 1 && button <= 6 ? button : 0])));
  if (!copy.isNull()) return copy;
  QPixmap pm(width, height);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const double u = std::min(width, height) / 16.0;  // pictures are drawn on a 16 x 16 grid
  p.translate((width - 16 * u) / 2, (height - 16 * u) / 2);
  p.scale(u, u);
  const QRectF card(2.5, 1.5, 10, 13);
  switch (button) {
    case 1:  // Add: a card with a plus
      draw_card(p, card);
      p.setPen(QPen(QColor(0, 140, 0), 2.4));
      p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
      p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
      break;
    case 2: {  // Insert: an arrow pointing in between two cards
      draw_card(p, QRectF(5.5, 0.5, 10, 6.5));
      draw_card(p, QRectF(5.5, 9, 10, 6.5));
      p.setPen(QPen(QColor(0, 110, 200), 1.8));
      p.drawLine(QPointF(0.5, 8), QPointF(5, 8));
      QPainterPath head;
      head.moveTo(6.5, 8);
      head.lineTo(3.5, 5.5);
      head.lineTo(3.5, 10.5);
      head.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 110, 200));
      p.drawPath(head);
      break;
    }
    case 3:  // DelSet: a card with a marked range
      draw_card(p, card);
      p.setPen(QPen(QColor(210, 0, 0), 1.6));
      p.drawLine(QPointF(14, 4), QPointF(14, 12));
      p.drawLine(QPointF(12.5, 4), QPointF(15.5, 4));
      p.drawLine(QPointF(12.5, 12), QPointF(15.5, 12));
      break;
    case 4:  // Delete: a red cross over a card
      draw_card(p, card);
      p.setPen(QPen(QColor(210, 0, 0), 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3, 3), QPointF(14, 14));
      p.drawLine(QPointF(14, 3), QPointF(3, 14));
      break;
    case 5: {  // Modify: a pencil on a card
      draw_card(p, card);
      p.setPen(QPen(QColor(60, 40, 20), 0.8));
      p.setBrush(QColor(240, 190, 40));
      QPainterPath pencil;
      pencil.moveTo(6, 14);
      pencil.lineTo(7, 10.5);
      pencil.lineTo(14, 3.5);
      pencil.lineTo(16, 5.5);
      pencil.lineTo(9, 12.5);
      pencil.closeSubpath();
      p.drawPath(pencil);
      break;
    }
    default:  // Show: a magnifying glass over a card
      draw_card(p, card);
      p.setPen(QPen(QColor(40, 40, 40), 1.6));
      p.setBrush(QColor(200, 230, 255, 180));
      p.drawEllipse(QPointF(9, 7.5), 4, 4);
      p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(12, 10.5), QPointF(15, 13.5));
      break;
  }
  return pm;
}

QPixmap program_icon_picture() {
  QPixmap pm = blank(41, 41, QColor(192, 192, 192));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(60, 150, 70));
  p.drawRoundedRect(QRectF(1.5, 1.5, 38, 38), 5, 5);
  draw_mole(p, 4, 3, 0.7, Pose::Idle, false);
  return pm;
}

QPixmap version_picture() {
  QPixmap pm = blank(113, 105, QColor(192, 192, 192));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The notebook the program is named after, and its mole.
  p.setPen(QPen(QColor(60, 30, 10), 1.2));
  p.setBrush(kMaroon);
  p.drawRoundedRect(QRectF(48, 14, 58, 76), 4, 4);
  p.setBrush(QColor(250, 246, 230));
  p.drawRect(QRectF(54, 20, 46, 64));
  p.setPen(QPen(QColor(150, 160, 210), 1));
  for (int y = 30; y < 80; y += 7) p.drawLine(58, y, 96, y);
  draw_mole(p, 0, 36, 1.4, Pose::Reading, false);
  return pm;
}

QPixmap splash_picture() {
  QPixmap pm(321, 169);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 110);
  sky.setColorAt(0, QColor(255, 250, 235));
  sky.setColorAt(1, QColor(255, 226, 196));
  p.fillRect(QRect(0, 0, 321, 110), sky);
  QLinearGradient soil(0, 105, 0, 169);
  soil.setColorAt(0, kEarth);
  soil.setColorAt(1, kEarthDark);
  p.setPen(Qt::NoPen);
  p.setBrush(soil);
  QPainterPath ground;
  ground.moveTo(0, 112);
  ground.cubicTo(90, 100, 200, 122, 321, 106);
  ground.lineTo(321, 169);
  ground.lineTo(0, 169);
  ground.closeSubpath();
  p.drawPath(ground);
  // Tunnels under the ground.
  p.setPen(QPen(QColor(70, 46, 24), 7, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath tunnel;
  tunnel.moveTo(30, 150);
  tunnel.cubicTo(90, 165, 140, 130, 200, 148);
  tunnel.cubicTo(230, 156, 250, 150, 262, 128);
  p.drawPath(tunnel);
  draw_mole(p, 228, 62, 1.35, Pose::Happy, false);
  return pm;
}

}  // namespace ui::qt

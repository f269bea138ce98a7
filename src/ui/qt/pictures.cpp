/*
 * Supplies pixmaps and icons from Qt resources under :/pictures, except that load() first tries a
 * file on disk for each status picture and keeps the result by name for picture().
 */
#include "ui/qt/pictures.h"

#include <QFile>
#include <QImage>

#include "app/status_animation.h"

namespace ui::qt {

void StatusPictures::load() {
  pictures_.clear();
  built_in_.clear();
  for (const char* name : app::kPictureLoadOrder) {
    QImage image;
    if (QFile::exists(QString::fromLatin1(name))) image.load(QString::fromLatin1(name));
    // A missing file leaves the image null just as a failed read does, so this one test covers
    // both.
    if (image.isNull()) {
      // The third character is the picture's digit: "BM3.BMP" gives 3, hence :/pictures/BM3.BMP.
      pictures_[name] = built_in_status_picture(name[2] - '0');
      built_in_.push_back(name);
    } else {
      pictures_[name] = QPixmap::fromImage(image);
    }
  }
}

const QPixmap& StatusPictures::picture(const std::string& name) const {
  // Static, so the returned reference outlives the call; a reference to a stored picture lasts
  // only until load() or clear().
  static const QPixmap none;
  const auto it = pictures_.find(name);
  return it == pictures_.end() ? none : it->second;
}

QPixmap built_in_status_picture(int n) { return QPixmap(QStringLiteral(":/pictures/BM%1.BMP").arg(n)); }

QPixmap speed_button_picture(int button) {
  // Slot 0 catches numbers outside 1..6, so 0 or 7 gives "show".
  const char* names[] = {"show", "add", "insert", "delset", "delete", "modify", "show"};
  return QPixmap(QStringLiteral(":/pictures/buttons/%1.png").arg(QLatin1String(names[button >= 1 && button <= 6 ? button : 0])));
}

QPixmap program_icon_picture() { return QPixmap(QStringLiteral(":/pictures/icon.png")); }
QPixmap version_picture() { return QPixmap(QStringLiteral(":/pictures/version.png")); }
QPixmap splash_picture() { return QPixmap(QStringLiteral(":/pictures/splash.png")); }

QIcon program_icon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/pictures/icons/mogura-techo-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace ui::qt

#include "ui/qt/japanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui::qt {

bool use_japanese() {
  static QTranslator* qt_words = nullptr;
  if (qt_words) return true;
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  auto* words = new QTranslator(QCoreApplication::instance());
  if (!words->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete words;
    return false;
  }
  QCoreApplication::installTranslator(words);
  qt_words = words;
  return true;
}

}  // namespace ui::qt

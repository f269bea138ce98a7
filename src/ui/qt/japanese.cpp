/*
 * Makes Qt speak Japanese in two separate steps, one loading its translations and one fixing the
 * system locale it remembers.
 */
#include "ui/qt/japanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <optional>
#include <utility>
#include <vector>

namespace ui::qt {

bool use_japanese() {
  static QTranslator* qt_words = nullptr;
  // After a success further calls return at once; after a failure the pointer is still null, so
  // another call tries again.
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

void use_japanese_system_locale() {
  // Qt reads these once, on the first use of the system locale.
  const char* const names[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<const char*, std::optional<QByteArray>>> kept;
  for (const char* name : names) {
    // A variable that was unset is kept as nullopt, apart from one set to an empty text, so that
    // it is removed again and not left empty.
    kept.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
  }
  qputenv("LC_ALL", "ja_JP.UTF-8");
  (void)QLocale::system().name();
  for (const auto& [name, value] : kept) {
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }
}

}  // namespace ui::qt

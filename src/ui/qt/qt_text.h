// Text at the Qt boundary: the models keep Shift-JIS bytes, Qt shows QString.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "text/cp932.h"

namespace ui::qt {

// Shift-JIS bytes as a QString; bytes that are no character show as U+FFFD.
inline QString qs(std::string_view sjis) { return QString::fromStdString(text::to_utf8(sjis)); }

// A QString as Shift-JIS bytes, or nothing when a character cannot be stored.
inline std::optional<std::string> to_sjis(const QString& s) { return text::from_utf8(s.toStdString()); }

// The program's own words written in UTF-8, shown as they are.
inline QString words(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace ui::qt

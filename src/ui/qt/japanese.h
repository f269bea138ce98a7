// Qt's own words in Japanese, as the rest of the program speaks: the buttons of the
// message boxes, the file-open and print dialogs with their columns and dates. Qt's
// translations (qtbase_ja, from Qt's translations folder) are loaded once at start-up,
// before any window is made.
#pragma once

namespace ui::qt {

// True when Qt's Japanese translations were found and put in force.
bool use_japanese();

// Makes Qt's system locale Japanese whatever LANG says, so that what Qt formats by it
// (the file dialog's dates and sizes) reads as the rest of the program. Called before
// the application is made; the environment, and so the C library's locale and the
// programs started later, stays as it was.
void use_japanese_system_locale();

}  // namespace ui::qt

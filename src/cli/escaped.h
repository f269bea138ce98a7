// Text of cards and classes on a terminal: one listed row is one line of output, and no
// byte of a card can move the cursor, clear the screen or retitle the window.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Backslash, tab, CR and LF as \\ \t \r \n; every other control character as its code:
// C0 and DEL as \xHH (\x1b for ESC), C1 as \uHHHH (\u0085). What is left is printable,
// and each escape reads back as the one character it stands for.
std::string escaped(std::string_view utf8);

// The same for a text of several lines: each CR LF is a line end of the terminal.
std::string escaped_lines(std::string_view utf8);

}  // namespace cli

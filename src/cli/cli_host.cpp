/*
 * Every box becomes a line of UTF-8 on standard error with an answer fixed in advance, so no call
 * here waits for input.
 */
#include "cli/cli_host.h"

#include "text/cp932.h"

namespace cli {

host::Answer CliHost::message_box(std::string_view text, std::string_view, host::Buttons buttons) {
  if (confirms && buttons == host::Buttons::OkCancel) return host::Answer::Ok;
  // A batch line is refused when this count rises while its handler runs.
  ++messages_shown;
  std::cerr << text::to_utf8(text) << '\n';
  return host::Answer::Cancel;  // a question the options did not answer changes nothing
}

void CliHost::io_error_box(std::string_view text) { std::cerr << text::to_utf8(text) << '\n'; }

bool CliHost::retry_box(std::string_view text) {
  std::cerr << text::to_utf8(text) << '\n';
  return false;
}

}  // namespace cli

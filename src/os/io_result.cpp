/*
 * Turns result codes into the words a user reads. One table gives a code its error box text, its
 * retry text or both, and where the wanted column is empty the lookup builds a text around the
 * number instead. The table stays in UTF-8 and is converted on the way out, so
 * standard_error_words() alone needs no converter; error_text() reaches it through
 * standard_error_text() and then adds the reason.
 */
#include "os/io_result.h"

#include "text/cp932.h"

namespace os {
namespace {

// The texts of the codes (UTF-8): the standard error box's, and the retry message's of a
// record read, write or close where the code has one of its own.
struct CodeTexts {
  int code;
  const char* box;
  const char* retry;
};
constexpr CodeTexts kTexts[] = {
    {kFileNotFound, "ﾌｧｲﾙが見つかりません", nullptr},
    {kBadFileName, "不正なﾌｧｲﾙ名です", nullptr},
    {kTooManyFiles, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます", nullptr},
    {kAccessDenied, "ﾌｧｲﾙへのｱｸｾｽが拒否されました", nullptr},
    {kOutOfMemory, "ﾒﾓﾘが足りません", nullptr},
    {kReadPastEnd, "ﾌｧｲﾙの末尾以降を読み込みました", nullptr},
    {kDiskFull, "ﾃﾞｨｽｸがいっぱいです", "ディスクの空き容量がありません。"},
    {kNotNumeric, "入力値が数値ではありません", nullptr},
    {kWriteProtected, nullptr, "ディスクが書込み禁止です。"},
    {kDriveNotReady, nullptr, "ドライブの準備ができていません。"},
    {kFileReplaced, "ﾃﾞｰﾀﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑによって置き換えられました", nullptr},
};

const CodeTexts* texts_of(int code) {
  for (const CodeTexts& t : kTexts) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

}  // namespace

std::string err_msg_text(int code) {
  if (const CodeTexts* t = texts_of(code); t && t->retry) return text::sj(t->retry);
  // Four characters of the number at most: 5, which has no retry text, shows as 5, and 12345 would
  // show as 1234.
  const std::string digits = std::to_string(code).substr(0, 4);
  return text::sj("その他のエラー/エラーコードは") + digits + text::sj("です。");
}

std::string standard_error_words(int code) {
  if (const CodeTexts* t = texts_of(code); t && t->box) return t->box;
  return "I/O ｴﾗｰ (" + std::to_string(code) + ")";
}

IoError io_error_from_errno(int err, std::string reason) { return IoError(io_code_from_errno(err), std::move(reason)); }

std::string error_text(const IoError& e) {
  std::string t = standard_error_text(e.code());
  // The reason is in Shift-JIS already, so it is joined on without a conversion.
  if (!e.reason().empty()) t += "\n" + e.reason();
  return t;
}

std::string standard_error_text(int code) { return text::sj(standard_error_words(code)); }

}  // namespace os

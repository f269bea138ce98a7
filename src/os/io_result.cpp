#include "os/io_result.h"

#include <cerrno>

#include "text/cp932.h"

namespace os {

int io_code_from_errno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EACCES:
    case EPERM: return kAccessDenied;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EBADF: return kFileNotOpen;
    case ENOMEM: return kOutOfMemory;
    case EROFS: return kWriteProtected;
    case EEXIST:
    case ENOTEMPTY: return kNameTaken;
    case EXDEV:
    case EMLINK:
    case EOPNOTSUPP: return kCannotShare;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDriveNotReady;
    default: return 1000 + err;
  }
}

std::string err_msg_text(int code) {
  switch (code) {
    case kWriteProtected: return text::sj("ディスクが書込み禁止です。");
    case kDriveNotReady: return text::sj("ドライブの準備ができていません。");
    case kDiskFull: return text::sj("ディスクの空き容量がありません。");
    default: {
      const std::string digits = std::to_string(code).substr(0, 4);
      return text::sj("その他のエラー/エラーコードは") + digits + text::sj("です。");
    }
  }
}

std::string standard_error_words(int code) {
  switch (code) {
    case kFileNotFound: return "ﾌｧｲﾙが見つかりません";
    case kBadFileName: return "不正なﾌｧｲﾙ名です";
    case kTooManyFiles: return "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます";
    case kAccessDenied: return "ﾌｧｲﾙへのｱｸｾｽが拒否されました";
    case kOutOfMemory: return "ﾒﾓﾘが足りません";
    case kReadPastEnd: return "ﾌｧｲﾙの末尾以降を読み込みました";
    case kDiskFull: return "ﾃﾞｨｽｸがいっぱいです";
    case kNotNumeric: return "入力値が数値ではありません";
    case kFileReplaced: return "ﾃﾞｰﾀﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑによって置き換えられました";
    default: return "I/O ｴﾗｰ (" + std::to_string(code) + ")";
  }
}

std::string standard_error_text(int code) { return text::sj(standard_error_words(code)); }

}  // namespace os

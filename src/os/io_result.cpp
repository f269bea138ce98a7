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

std::string standard_error_text(int code) {
  switch (code) {
    case kFileNotFound: return text::sj("ﾌｧｲﾙが見つかりません");
    case kBadFileName: return text::sj("不正なﾌｧｲﾙ名です");
    case kTooManyFiles: return text::sj("ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます");
    case kAccessDenied: return text::sj("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    case kOutOfMemory: return text::sj("ﾒﾓﾘが足りません");
    case kReadPastEnd: return text::sj("ﾌｧｲﾙの末尾以降を読み込みました");
    case kDiskFull: return text::sj("ﾃﾞｨｽｸがいっぱいです");
    case kNotNumeric: return text::sj("入力値が数値ではありません");
    case kFileReplaced: return text::sj("ﾃﾞｰﾀﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑによって置き換えられました");
    default: return text::sj("I/O ｴﾗｰ (") + std::to_string(code) + ")";
  }
}

}  // namespace os

// The result codes of the system's error numbers (errno), the one table of this mapping.
#include <cerrno>

#include "os/io_result.h"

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

}  // namespace os

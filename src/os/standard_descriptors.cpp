#include "os/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {

void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() answers the lowest closed number: this one, as the ones below are open.
    const int got = ::open("/dev/null", O_RDWR);
    if (got != fd) {
      // Without /dev/null the program cannot be kept from writing into its own files.
      if (got >= 0) ::close(got);
      std::_Exit(2);
    }
  }
}

}  // namespace os

#include <unistd.h>

#include <cerrno>

#include "libkalvo_fe/write_fully.h"

namespace kalvo {

int write_fully(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, data, n);
    if (k < 0) {
      // A signal handler installed without SA_RESTART interrupts a write
      // that has written nothing yet; one that has written some bytes
      // returns their count instead, and the loop goes on from there.
      if (errno == EINTR) continue;
      return errno;
    }
    if (k == 0) return EIO;  // no progress and no reason: never loop on it
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

}  // namespace kalvo

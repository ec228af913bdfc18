/*
 * Repeats write until nothing is left, retrying interrupted calls.
 */
#include <unistd.h>

#include <cerrno>

#include "write_all.h"

namespace kalvo {

int write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, data, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that makes no progress would loop forever.
    if (k == 0) return EIO;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

}  // namespace kalvo

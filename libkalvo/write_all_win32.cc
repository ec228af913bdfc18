#include <io.h>

#include <cerrno>

#include "write_all.h"

namespace kalvo {

int write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // _write takes an unsigned int count; the blocks written are far smaller.
    unsigned int chunk = n > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(n);
    errno = 0;
    int k = _write(fd, data, chunk);
    if (k < 0) return errno != 0 ? errno : EIO;
    if (k == 0) return ENOSPC;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

}  // namespace kalvo

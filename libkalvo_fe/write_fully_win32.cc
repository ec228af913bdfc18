#include <io.h>

#include <cerrno>

#include "libkalvo_fe/write_fully.h"

namespace kalvo {

int write_fully(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // _write takes an unsigned int count; the blocks written are far smaller.
    unsigned int chunk = n > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(n);
    errno = 0;
    int k = _write(fd, data, chunk);
    if (k < 0) return errno != 0 ? errno : EIO;
    // A write that takes nothing gives no reason: it is taken as a full
    // disk rather than tried again for ever.
    if (k == 0) return ENOSPC;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

}  // namespace kalvo

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/std_streams.h"

namespace kalvo {

namespace {}  // namespace

int write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, data, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (k == 0) return EIO;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

int prepare_standard_output() {
  // A closed descriptor 1 would otherwise be taken by the first file opened.
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1) return errno;
  return 0;
}

int write_standard_output(void*, const char* data, std::size_t n) {
  return write_all(STDOUT_FILENO, data, n);
}

void write_standard_error(const char* data, std::size_t n) { write_all(STDERR_FILENO, data, n); }

}  // namespace kalvo

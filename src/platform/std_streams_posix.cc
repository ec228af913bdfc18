/*
 * Sends bytes straight to the POSIX descriptors with write, looping over partial writes; output
 * failures come back as errno values, with 0 for success.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/std_streams.h"

namespace kalvo {

int prepare_standard_output() {
  // A closed descriptor 1 would otherwise be taken by the first file opened.
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1) return errno;
  return 0;
}

int write_standard_output(void*, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t k = write(STDOUT_FILENO, data, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing sets no errno and would otherwise loop for ever.
    if (k == 0) return EIO;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

void report_failure(const char* what, int err) {
  std::string line = "kalvo: ";
  line += what;
  line += ": ";
  line += std::strerror(err);
  line += '\n';
  const char* p = line.data();
  std::size_t n = line.size();
  while (n > 0) {
    ssize_t k = write(STDERR_FILENO, p, n);
    if (k < 0 && errno == EINTR) continue;
    // A failing standard error leaves nowhere to report to, so the rest is dropped.
    if (k <= 0) return;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
}

}  // namespace kalvo

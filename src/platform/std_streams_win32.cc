#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/std_streams.h"

namespace kalvo {
namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// Writes all n bytes to fd. Returns 0, or an errno value.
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

}  // namespace

int prepare_standard_output() {
  // Text mode: the runtime turns every LF written, also one inside a name or
  // a value, into CR LF, as MS-DOS did for its standard output.
  errno = 0;
  if (_setmode(kStdout, _O_TEXT) == -1) return errno != 0 ? errno : EBADF;
  return 0;
}

int write_standard_output(void*, const char* data, std::size_t n) {
  return write_all(kStdout, data, n);
}

void report_failure(const char* what, int err) {
  std::string line = "kalvo: ";
  line += what;
  line += ": ";
  line += std::strerror(err);
  line += '\n';
  write_all(kStderr, line.data(), line.size());
}

}  // namespace kalvo

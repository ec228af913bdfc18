#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "libkalvo_fe/std_streams.h"
#include "write_all.h"

namespace kalvo {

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

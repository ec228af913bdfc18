#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "libkalvo_fe/std_streams.h"
#include "libkalvo_fe/write_fully.h"

namespace kalvo {

int prepare_standard_output() {
  // A closed descriptor 1 would otherwise be taken by the first file opened.
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1) return errno;
  return 0;
}

int write_standard_output(void*, const char* data, std::size_t n) {
  return write_fully(STDOUT_FILENO, data, n);
}

void write_standard_error(const char* data, std::size_t n) { write_fully(STDERR_FILENO, data, n); }

}  // namespace kalvo

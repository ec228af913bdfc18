#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "libkalvo_fe/standard_input.h"

namespace kalvo {

// Text mode would end the input at the first 0x1A byte and turn CR LF into
// LF: memory files are binary.
int open_standard_input() {
  errno = 0;
  if (_setmode(0, _O_BINARY) == -1) {
    if (errno == 0) errno = EBADF;
    return -1;
  }
  return 0;
}

}  // namespace kalvo

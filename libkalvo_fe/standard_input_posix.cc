/*
 * Probes descriptor 0 with F_GETFD, which fails when it is closed.
 */
#include <fcntl.h>
#include <unistd.h>

#include "libkalvo_fe/standard_input.h"

namespace kalvo {

int open_standard_input() { return fcntl(STDIN_FILENO, F_GETFD) == -1 ? -1 : STDIN_FILENO; }

}  // namespace kalvo

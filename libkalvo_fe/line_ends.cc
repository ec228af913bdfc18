/*
 * Copies text in runs between LFs, writing CR LF for each LF, so "a\nb" grows from 3 bytes to 4.
 */
#include "libkalvo_fe/line_ends.h"

#include <cstring>

namespace kalvo {

std::size_t expand_line_ends(const char* in, std::size_t n, char* out) {
  char* p = out;
  const char* end = in + n;
  while (in < end) {
    const void* lf = std::memchr(in, '\n', static_cast<std::size_t>(end - in));
    // With no LF left, the run is the whole tail and the loop ends after it.
    std::size_t run = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - in)
                         : static_cast<std::size_t>(end - in);
    std::memcpy(p, in, run);
    p += run;
    in += run;
    if (lf) {
      p[0] = '\r';
      p[1] = '\n';
      p += 2;
      ++in;
    }
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace kalvo

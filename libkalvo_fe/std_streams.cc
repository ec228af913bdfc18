/*
 * Builds the whole failure line first, so that one write_standard_error call carries it.
 */
#include "libkalvo_fe/std_streams.h"

#include <cstring>
#include <string>

namespace kalvo {

void report_failure(const char* what, int err) {
  std::string line = "kalvo: ";
  line += what;
  line += ": ";
  line += std::strerror(err);
  line += '\n';
  write_standard_error(line.data(), line.size());
}

}  // namespace kalvo

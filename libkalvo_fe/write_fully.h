// Writing a whole buffer to an open file descriptor.
#ifndef KALVO_FE_WRITE_FULLY_H_
#define KALVO_FE_WRITE_FULLY_H_

#include <cstddef>

namespace kalvo {

// Writes all n bytes to the open descriptor fd, carrying on after a short
// write and, on POSIX, after a write that a signal interrupted. Returns 0,
// or an errno value.
int write_fully(int fd, const char* data, std::size_t n);

}  // namespace kalvo

#endif  // KALVO_FE_WRITE_FULLY_H_

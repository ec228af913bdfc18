// Writing a whole buffer to an open file descriptor.
#ifndef KALVO_WRITE_ALL_H_
#define KALVO_WRITE_ALL_H_

#include <cstddef>

namespace kalvo {

// Writes all n bytes to the open file descriptor fd, carrying on after a
// short write. Returns 0, or an errno value.
int write_all(int fd, const char* data, std::size_t n);

}  // namespace kalvo

#endif  // KALVO_WRITE_ALL_H_

// Files opened for the public API's readers, one unit per platform.
#ifndef KALVO_API_FILE_H_
#define KALVO_API_FILE_H_

#include <cstddef>
#include <cstdint>

namespace kalvo {

struct ApiFile {
  std::intptr_t handle = -1;
};

// Opens path (UTF-8 on Windows) exactly as given for reading. Returns 0, or
// the errno value of the failure (on Windows converted from GetLastError),
// which is also left in errno. A directory fails with EISDIR. The
// descriptor is never 0, 1 or 2, and is not inherited by programs started.
int api_file_open(const char* path, ApiFile* f);

// Reads up to cap bytes, carrying on after an interrupting signal: the
// count, 0 at the end, -1 on a failure with its errno value in *os_error.
long api_file_read(ApiFile* f, unsigned char* dst, std::size_t cap, int* os_error);

void api_file_close(ApiFile* f);

}  // namespace kalvo

#endif  // KALVO_API_FILE_H_

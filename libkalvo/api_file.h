// Files opened for the public API's readers, one unit per platform.
#ifndef KALVO_API_FILE_H_
#define KALVO_API_FILE_H_

#include <cstddef>
#include <cstdint>

namespace kalvo {

struct ApiFile {
  std::intptr_t handle = -1;
};

// Opens path exactly as given for reading. Returns 0, or the errno value
// (GetLastError on Windows) of the failure, which is also left in errno
// (set as last error). A directory fails with EISDIR (ERROR_DIRECTORY).
int api_file_open(const char* path, ApiFile* f);

// Reads up to cap bytes: the count, 0 at the end, -1 on a failure with its
// errno value (GetLastError) in *os_error.
long api_file_read(ApiFile* f, unsigned char* dst, std::size_t cap, int* os_error);

void api_file_close(ApiFile* f);

}  // namespace kalvo

#endif  // KALVO_API_FILE_H_

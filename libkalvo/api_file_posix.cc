#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "api_file.h"
#include "replace_open_posix.h"

namespace kalvo {

int api_file_open(const char* path, ApiFile* f) {
  // Off the standard streams: a program started with standard input closed
  // would otherwise read the file's bytes away from under the reader.
  int fd = off_standard_streams(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd < 0) return errno;
  struct stat st;
  int e = 0;
  if (fstat(fd, &st) != 0)
    e = errno;
  else if (S_ISDIR(st.st_mode))
    e = EISDIR;
  if (e != 0) {
    close(fd);
    errno = e;
    return e;
  }
  f->handle = fd;
  return 0;
}

long api_file_read(ApiFile* f, unsigned char* dst, std::size_t cap, int* os_error) {
  for (;;) {
    ssize_t n = read(static_cast<int>(f->handle), dst, cap);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      *os_error = errno;
      return -1;
    }
  }
}

void api_file_close(ApiFile* f) {
  if (f->handle >= 0) close(static_cast<int>(f->handle));
  f->handle = -1;
}

}  // namespace kalvo

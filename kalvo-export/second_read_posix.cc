/*
 * Tells which inputs can be rewound and supplies a temporary file for copying the others, using
 * POSIX descriptors. One check, fstat plus the current offset, serves both queries. A spool is
 * opened, filled through write_spool, then rewound before it is read.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "second_read.h"

namespace kalvo {

namespace {

// A regular file's position and size; false for anything else.
bool regular_place(int handle, off_t* at, off_t* size) {
  struct stat st;
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *at = lseek(handle, 0, SEEK_CUR);
  *size = st.st_size;
  return *at >= 0;
}

}  // namespace

bool can_read_again(int handle, std::int64_t* start) {
  off_t at, size;
  if (!regular_place(handle, &at, &size)) return false;
  *start = at;
  return true;
}

std::int64_t bytes_left(int handle) {
  off_t at, size;
  if (!regular_place(handle, &at, &size)) return -1;
  // A position past the end, say 120 in a file of 100 bytes, counts as 0, since -1 means not a
  // regular file.
  return size > at ? static_cast<std::int64_t>(size - at) : 0;
}

int read_again_from(int handle, std::int64_t start) {
  return lseek(handle, static_cast<off_t>(start), SEEK_SET) < 0 ? errno : 0;
}

int open_spool() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kalvo-export-strict-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return -1;
  // Unlinked at once: the copy lives only as long as the handle.
  unlink(path.c_str());
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

int write_spool(int handle, const unsigned char* data, std::size_t n) {
  while (n > 0) {
    ssize_t k = write(handle, data, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return 0;
}

}  // namespace kalvo

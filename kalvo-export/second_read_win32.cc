/*
 * Does the rewinding and the temporary copy through C runtime descriptors and the Windows file
 * API. Positions and sizes use the 64-bit calls, so files over 2 GiB work too. The spool starts as
 * a system handle and is then wrapped in a descriptor, which write_spool and read_again_from take.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "second_read.h"

namespace kalvo {

namespace {

// A regular file's position and size; false for anything else.
bool regular_place(int handle, __int64* at, __int64* size) {
  struct _stat64 st;
  if (_fstat64(handle, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  *at = _lseeki64(handle, 0, SEEK_CUR);
  *size = st.st_size;
  return *at >= 0;
}

}  // namespace

bool can_read_again(int handle, std::int64_t* start) {
  __int64 at, size;
  if (!regular_place(handle, &at, &size)) return false;
  *start = at;
  return true;
}

std::int64_t bytes_left(int handle) {
  __int64 at, size;
  if (!regular_place(handle, &at, &size)) return -1;
  return size > at ? size - at : 0;
}

int read_again_from(int handle, std::int64_t start) {
  return _lseeki64(handle, start, SEEK_SET) < 0 ? errno : 0;
}

int open_spool() {
  char dir[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  if (n == 0 || n > sizeof dir || GetTempFileNameA(dir, "kxs", 0, path) == 0) {
    errno = ENOENT;
    return -1;
  }
  // Deleted by the system when the handle closes, whatever ends the run.
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // GetTempFileNameA, given 0 as its number, has already created the file, and without a handle
    // nothing else would delete it.
    DeleteFileA(path);
    errno = EACCES;
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  // On success the descriptor owns h; on failure h is still open here, and closing it also deletes
  // the file.
  if (fd < 0) CloseHandle(h);
  return fd;
}

int write_spool(int handle, const unsigned char* data, std::size_t n) {
  while (n > 0) {
    // _write returns an int, so a piece is at most 1 GiB: 2.5 GiB is asked for as 1, 1 and 0.5.
    unsigned int k = n > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(n);
    int written = _write(handle, data, k);
    if (written < 0) return errno;
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace kalvo

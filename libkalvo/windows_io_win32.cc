/*
 * Folds Windows error codes into a smaller set of errno values with a switch, and widens UTF-8
 * strings in two passes, one to measure and one to fill.
 */
#include <cerrno>
#include <new>

#include "windows_io.h"

namespace kalvo {

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    // A file that another process holds open or locked thus looks the same to callers as one they
    // have no permission for.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return EISDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NO_UNICODE_TRANSLATION:
      return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

int wide_path(const char* path, std::wstring* out) {
  // Length -1 counts the terminating NUL too: "ab" gives 3 and an empty path 1, so 0 can only mean
  // failure.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (n <= 0) return EINVAL;
  try {
    out->assign(static_cast<std::size_t>(n), L'\0');
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  // No strict flag is needed here, as the measuring pass has already rejected malformed bytes.
  MultiByteToWideChar(CP_UTF8, 0, path, -1, out->data(), n);
  out->resize(static_cast<std::size_t>(n - 1));  // the count took in the NUL
  return 0;
}

}  // namespace kalvo

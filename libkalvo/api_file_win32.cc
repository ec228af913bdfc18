#include <windows.h>

#include <cerrno>
#include <string>

#include "api_file.h"
#include "windows_io.h"

namespace kalvo {

// The path is UTF-8, as every string of the API; it is opened through the
// wide-character call so that any name can be reached.
int api_file_open(const char* path, ApiFile* f) {
  std::wstring wide;
  if (int e = wide_path(path, &wide); e != 0) {
    errno = e;
    return e;
  }
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: say so.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      error = ERROR_DIRECTORY;
    errno = errno_of(error);
    return errno;
  }
  f->handle = reinterpret_cast<std::intptr_t>(h);
  return 0;
}

long api_file_read(ApiFile* f, unsigned char* dst, std::size_t cap, int* os_error) {
  DWORD got = 0;
  DWORD want = cap > 0x40000000u ? 0x40000000u : static_cast<DWORD>(cap);
  if (!ReadFile(reinterpret_cast<HANDLE>(f->handle), dst, want, &got, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return 0;  // the writer of a pipe has gone: the end
    *os_error = errno_of(error);
    return -1;
  }
  return static_cast<long>(got);
}

void api_file_close(ApiFile* f) {
  if (f->handle != -1) CloseHandle(reinterpret_cast<HANDLE>(f->handle));
  f->handle = -1;
}

}  // namespace kalvo

#include <windows.h>

#include <cwchar>
#include <new>

#include "api_file.h"

namespace kalvo {

// The path is UTF-8, as every string of the API; it is opened through the
// wide-character call so that any name can be reached.
int api_file_open(const char* path, ApiFile* f) {
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (n <= 0) return static_cast<int>(GetLastError());
  wchar_t small[MAX_PATH];
  wchar_t* wide = n <= MAX_PATH ? small : new (std::nothrow) wchar_t[n];
  if (wide == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, n);
  HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = GetLastError();
  if (wide != small) delete[] wide;
  if (h == INVALID_HANDLE_VALUE) {
    // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: say so.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      error = ERROR_DIRECTORY;
    SetLastError(error);
    return static_cast<int>(error);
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
    *os_error = static_cast<int>(error);
    return -1;
  }
  return static_cast<long>(got);
}

void api_file_close(ApiFile* f) {
  if (f->handle != -1) CloseHandle(reinterpret_cast<HANDLE>(f->handle));
  f->handle = -1;
}

}  // namespace kalvo

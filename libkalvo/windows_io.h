// What the Windows units of the library share: UTF-8 paths widened for the
// W functions, and Windows error codes as the errno values that the API
// reports on every platform.
#ifndef KALVO_WINDOWS_IO_H_
#define KALVO_WINDOWS_IO_H_

#include <windows.h>

#include <string>

namespace kalvo {

// The errno value that stands for a GetLastError code: ENOENT, EACCES,
// EEXIST, ENOSPC and the like; EIO for a code without one.
int errno_of(DWORD error);

// path, UTF-8, as the UTF-16 string of the W functions. Returns 0, or
// EINVAL when path is not UTF-8, or ENOMEM.
int wide_path(const char* path, std::wstring* out);

}  // namespace kalvo

#endif  // KALVO_WINDOWS_IO_H_

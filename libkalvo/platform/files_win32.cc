#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace kalvo {

// The Windows file system matches names without regard to case and takes
// both \ and / as separators, so the working name is opened as it is.
int open_memory_file(const std::string& name) {
  int fd = _open(name.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return -1;
  // A directory is an open failure, however the runtime treated it.
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(fd);
    errno = EISDIR;  // what the caller may report
    return -1;
  }
  return fd;
}

long read_memory_file(void* ctx, unsigned char* dst, std::size_t cap) {
  int fd = *static_cast<int*>(ctx);
  // _read takes an unsigned int count; the blocks asked for are far smaller.
  unsigned int n = cap > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(cap);
  return _read(fd, dst, n);
}

void close_memory_file(int handle) { _close(handle); }

bool list_directory(const std::string& prefix, std::vector<std::string>& names) {
  // The search asks for every entry; hidden and system ones are dropped
  // here, as the MS-DOS directory search never returned them.
  std::string query = prefix + "*";
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(query.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    names.push_back(std::move(name));
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return true;
}

namespace {

bool id_of(HANDLE h, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// Opened for no access at all, which neither locks nor changes the file;
// backup semantics let a folder be opened too.
bool path_id(const std::string& path, FileId& id, bool regular_only) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = (!regular_only || GetFileType(h) == FILE_TYPE_DISK) && id_of(h, id);
  if (ok && regular_only) {
    BY_HANDLE_FILE_INFORMATION info;
    ok =
        GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

bool memory_file_id(const std::string& name, FileId& id) { return path_id(name, id, false); }

bool regular_file_id(const std::string& path, FileId& id) { return path_id(path, id, true); }

bool handle_file_id(int handle, FileId& id) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK && id_of(h, id);
}

}  // namespace kalvo

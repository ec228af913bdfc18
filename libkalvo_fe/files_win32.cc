#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "libkalvo_fe/files.h"

namespace kalvo {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// path with each component spelled as its directory entry is: the file
// system found it without regard to case. Separators, a drive, "." and
// ".." stay as they are, and so does a component that cannot be looked up.
std::string spelled_on_disk(const std::string& path) {
  std::string out;
  std::size_t i = 0;
  if (path.size() >= 2 && path[1] == ':') {
    out = path.substr(0, 2);
    i = 2;
  }
  while (i < path.size()) {
    std::size_t j = i;
    while (j < path.size() && !is_separator(path[j])) ++j;
    std::string part = path.substr(i, j - i);
    bool plain = !part.empty() && part != "." && part != ".." &&
                 part.find_first_of("*?") == std::string::npos;
    WIN32_FIND_DATAA found;
    HANDLE h = plain ? FindFirstFileA((out + part).c_str(), &found) : INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      out += found.cFileName;
    } else {
      out += part;
    }
    if (j < path.size()) out += path[j];
    i = j + 1;
  }
  return out;
}

}  // namespace

// The Windows file system matches names without regard to case and takes
// both \ and / as separators, so the working name is opened as it is.
int open_memory_file(const std::string& name, std::string* opened) {
  return open_exact_file(name, opened);
}

int open_exact_file(const std::string& path, std::string* opened) {
  int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    // The runtime refuses a directory with EACCES.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (errno == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      errno = EISDIR;
    return -1;
  }
  // A directory is an open failure, however the runtime treated it.
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(fd);
    errno = EISDIR;  // what the caller may report
    return -1;
  }
  if (opened) *opened = spelled_on_disk(path);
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

// FileIdInfo gives the 128-bit IDs that ReFS needs (and is what Wine
// answers for a handle that it inherited from the host); before Windows 8
// there is only the 64-bit file index.
bool id_of(HANDLE h, FileId& id) {
  FILE_ID_INFO info;
  if (GetFileInformationByHandleEx(h, FileIdInfo, &info, sizeof info)) {
    id.volume = info.VolumeSerialNumber;
    static_assert(sizeof info.FileId.Identifier == sizeof id.index);
    std::memcpy(id.index, info.FileId.Identifier, sizeof id.index);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION old;
  if (!GetFileInformationByHandle(h, &old)) return false;
  id.volume = old.dwVolumeSerialNumber;
  id.index[0] = (static_cast<unsigned long long>(old.nFileIndexHigh) << 32) | old.nFileIndexLow;
  id.index[1] = 0;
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
    FILE_STANDARD_INFO info;
    ok = GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) && !info.Directory;
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

bool memory_file_id(const std::string& name, FileId& id) { return path_id(name, id, false); }

// A folder's identity never matches a file's, which is all it is used for.
bool exact_file_id(const std::string& path, FileId& id) { return path_id(path, id, false); }

bool regular_file_id(const std::string& path, FileId& id) { return path_id(path, id, true); }

bool handle_file_id(int handle, FileId& id) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK && id_of(h, id);
}

}  // namespace kalvo

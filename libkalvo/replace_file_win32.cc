#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "replace_batch.h"
#include "replace_file.h"
#include "replace_file_cleanup.h"
#include "replace_pending.h"

namespace kalvo {

struct ReplaceTarget {
  HANDLE h = INVALID_HANDLE_VALUE;
  bool direct = false;  // a device (NUL, CON) or pipe, written as it is
  std::string target;
  // The temporary file's name, a fixed buffer for replace_remove_pending.
  char temp[MAX_PATH + 64] = {};
};

namespace {

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

// A device or pipe that already exists is written as it is; GetFileType
// tells it from a file on disk, which is closed again unchanged (opened
// without truncation).
bool open_direct(ReplaceTarget* t, const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD type = GetFileType(h);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    t->h = h;
    t->direct = true;
    return true;
  }
  CloseHandle(h);
  return false;
}

// A fresh name in the target's folder, created exclusively. FILE_SHARE_DELETE
// lets replace_remove_pending delete it while it is open; Windows removes
// it once the process has ended. FILE_FLAG_DELETE_ON_CLOSE would remove it
// on every end, but a file opened so cannot be renamed afterwards.
int open_temp(ReplaceTarget* t) {
  std::string::size_type sep = t->target.find_last_of("\\/:");
  std::string dir = sep == std::string::npos ? "" : t->target.substr(0, sep + 1);
  // Writers in several threads each take a number of their own.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    int n = std::snprintf(t->temp, sizeof t->temp, "%skalvo-replace-%lu-%u.tmp", dir.c_str(),
                          static_cast<unsigned long>(GetCurrentProcessId()), counter.fetch_add(1));
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof t->temp) break;
    pending_add(t->temp);
    t->h = CreateFileA(t->temp, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (t->h != INVALID_HANDLE_VALUE) return 0;
    DWORD error = GetLastError();
    pending_drop(t->temp);
    t->temp[0] = '\0';
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return errno_of(error);
  }
  t->temp[0] = '\0';
  return ENAMETOOLONG;
}

int start(ReplaceTarget* t, const char* path) {
  t->target = path;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return EISDIR;
  if (open_direct(t, path)) return 0;
  return open_temp(t);
}

}  // namespace

// The temporary file is always named here.
int replace_begin(const char* path, ReplaceTarget** out, bool) {
  *out = nullptr;
  ReplaceTarget* t = new (std::nothrow) ReplaceTarget;
  if (t == nullptr) return ENOMEM;
  if (int err = start(t, path); err != 0) {
    replace_abort(t);
    return err;
  }
  *out = t;
  return 0;
}

int replace_write(ReplaceTarget* t, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    DWORD chunk = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
    DWORD done = 0;
    if (!WriteFile(t->h, p, chunk, &done, nullptr)) return errno_of(GetLastError());
    if (done == 0) return EIO;
    p += done;
    n -= done;
  }
  return 0;
}

int replace_commit(ReplaceTarget* t) {
  int err = 0;
  if (!t->direct && !FlushFileBuffers(t->h)) err = errno_of(GetLastError());
  if (!CloseHandle(t->h) && err == 0) err = errno_of(GetLastError());
  t->h = INVALID_HANDLE_VALUE;
  if (err == 0 && !t->direct &&
      !MoveFileExA(t->temp, t->target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = errno_of(GetLastError());
  if (err == 0 && !t->direct) {
    pending_drop(t->temp);
    t->temp[0] = '\0';
  }
  replace_abort(t);
  return err;
}

int replace_errno(unsigned long error) { return errno_of(error); }

int replace_stage(ReplaceTarget* t, ReplaceBatch* b) {
  if (t->direct) return replace_commit(t);
  int err = 0;
  if (batch_syncs(b) && !FlushFileBuffers(t->h)) err = errno_of(GetLastError());
  if (!CloseHandle(t->h) && err == 0) err = errno_of(GetLastError());
  t->h = INVALID_HANDLE_VALUE;
  if (err == 0) err = batch_add(b, t->temp, t->target, "");
  if (err == 0) {
    pending_drop(t->temp);
    t->temp[0] = '\0';
  }
  replace_abort(t);
  return err;
}

void replace_abort(ReplaceTarget* t) {
  if (t == nullptr) return;
  if (t->h != INVALID_HANDLE_VALUE) CloseHandle(t->h);
  if (t->temp[0] != '\0') {
    DeleteFileA(t->temp);
    pending_drop(t->temp);
  }
  delete t;
}

void replace_remove_pending() {
  pending_for_each([](const char* name) { DeleteFileA(name); });
}

}  // namespace kalvo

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
#include "windows_io.h"

namespace kalvo {

// Paths come in UTF-8, as every string of the API, and go to the
// wide-character calls, so that any name that can be read can be written.
struct ReplaceTarget {
  HANDLE h = INVALID_HANDLE_VALUE;
  bool direct = false;  // a device (NUL, CON) or pipe, written as it is
  std::string path;     // the target's UTF-8 name, for a batch's rename
  std::wstring target;
  std::wstring wide_temp;
  // The temporary file's name in UTF-8 (up to three bytes for each UTF-16
  // unit of a path), a fixed buffer for replace_remove_pending.
  char temp[3 * MAX_PATH + 64] = {};
};

namespace {

// A device or pipe that already exists is written as it is; GetFileType
// tells it from a file on disk, which is closed again unchanged (opened
// without truncation).
bool open_direct(ReplaceTarget* t) {
  HANDLE h = CreateFileW(t->target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
int open_temp(ReplaceTarget* t, const char* path) {
  std::string target = path;
  std::string::size_type sep = target.find_last_of("\\/:");
  std::string dir = sep == std::string::npos ? "" : target.substr(0, sep + 1);
  // Writers in several threads each take a number of their own.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    int n = std::snprintf(t->temp, sizeof t->temp, "%skalvo-replace-%lu-%u.tmp", dir.c_str(),
                          static_cast<unsigned long>(GetCurrentProcessId()), counter.fetch_add(1));
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof t->temp) break;
    if (int err = wide_path(t->temp, &t->wide_temp); err != 0) {
      t->temp[0] = '\0';
      return err;
    }
    pending_add(t->temp);
    t->h = CreateFileW(t->wide_temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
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
  if (int err = wide_path(path, &t->target); err != 0) return err;
  t->path = path;
  DWORD attributes = GetFileAttributesW(t->target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return EISDIR;
  if (open_direct(t)) return 0;
  return open_temp(t, path);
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
      !MoveFileExW(t->wide_temp.c_str(), t->target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = errno_of(GetLastError());
  if (err == 0 && !t->direct) {
    pending_drop(t->temp);
    t->temp[0] = '\0';
  }
  replace_abort(t);
  return err;
}

int replace_stage(ReplaceTarget* t, ReplaceBatch* b) {
  if (t->direct) return replace_commit(t);
  int err = 0;
  if (batch_syncs(b) && !FlushFileBuffers(t->h)) err = errno_of(GetLastError());
  if (!CloseHandle(t->h) && err == 0) err = errno_of(GetLastError());
  t->h = INVALID_HANDLE_VALUE;
  if (err == 0) err = batch_add(b, t->temp, t->path, "");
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
    DeleteFileW(t->wide_temp.c_str());
    pending_drop(t->temp);
  }
  delete t;
}

// Widened into a fixed buffer: the handler that calls this may not
// allocate.
void replace_remove_pending() {
  pending_for_each([](const char* name) {
    wchar_t wide[MAX_PATH + 64];
    if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, MAX_PATH + 64) > 0) DeleteFileW(wide);
  });
}

}  // namespace kalvo

// Batches of replacements on Windows (see replace_file.h): each file is
// flushed (FlushFileBuffers) as it is staged, as Windows has no flush of a
// whole volume that a process without privileges may call; the renames
// are written through.
#include <windows.h>

#include <cerrno>
#include <new>
#include <string>

#include "replace_batch.h"
#include "replace_file.h"
#include "replace_staged.h"
#include "windows_io.h"

namespace kalvo {

struct ReplaceBatch {
  bool sync = true;
  StagedFiles staged;
};

namespace {

// The names are UTF-8, as every path of the API is.
void remove_file(const char* name) {
  std::wstring wide;
  if (wide_path(name, &wide) == 0) DeleteFileW(wide.c_str());
}

int move(const char* temp, const char* target, DWORD flags) {
  std::wstring wide_temp, wide_target;
  if (int err = wide_path(temp, &wide_temp); err != 0) return err;
  if (int err = wide_path(target, &wide_target); err != 0) return err;
  if (MoveFileExW(wide_temp.c_str(), wide_target.c_str(), MOVEFILE_REPLACE_EXISTING | flags))
    return 0;
  return errno_of(GetLastError());
}

// Without a flush, the move need not be on disk when it returns.
int move_file(const char* temp, const char* target) { return move(temp, target, 0); }
int move_through(const char* temp, const char* target) {
  return move(temp, target, MOVEFILE_WRITE_THROUGH);
}

}  // namespace

bool batch_syncs(const ReplaceBatch* b) { return b->sync; }

int batch_add(ReplaceBatch* b, const char* temp, const std::string& target, const std::string&) {
  return staged_add(b->staged, temp, target);
}

int replace_batch_new(bool sync, ReplaceBatch** out) {
  *out = new (std::nothrow) ReplaceBatch;
  if (*out == nullptr) return ENOMEM;
  (*out)->sync = sync;
  staged_begin((*out)->staged);
  return 0;
}

int replace_batch_commit(ReplaceBatch* b) {
  std::size_t moved = 0;
  int err = staged_move_all(b->staged, b->sync ? move_through : move_file, remove_file, &moved);
  replace_batch_abort(b);
  return err;
}

void replace_batch_abort(ReplaceBatch* b) {
  if (b == nullptr) return;
  staged_end(b->staged, 0, remove_file);
  delete b;
}

}  // namespace kalvo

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

namespace kalvo {

struct ReplaceBatch {
  bool sync = true;
  StagedFiles staged;
};

namespace {

void remove_file(const char* name) { DeleteFileA(name); }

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
  DWORD flags = MOVEFILE_REPLACE_EXISTING | (b->sync ? MOVEFILE_WRITE_THROUGH : 0);
  int err = 0;
  std::size_t renamed = 0;
  for (; renamed < b->staged.files.size(); ++renamed) {
    const StagedFiles::File& f = b->staged.files[renamed];
    if (!MoveFileExA(f.temp.c_str(), f.target.c_str(), flags)) {
      err = replace_errno(GetLastError());
      break;
    }
  }
  staged_end(b->staged, renamed, remove_file);
  replace_batch_abort(b);
  return err;
}

void replace_batch_abort(ReplaceBatch* b) {
  if (b == nullptr) return;
  staged_end(b->staged, 0, remove_file);
  delete b;
}

}  // namespace kalvo

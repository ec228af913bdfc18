// Batches of replacements on Windows (see replace_file.h): each file is
// flushed (FlushFileBuffers) as it is staged, as Windows has no flush of a
// whole volume that a process without privileges may call; the renames
// are written through.
#include <windows.h>

#include <cerrno>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "replace_batch.h"
#include "replace_file.h"
#include "replace_pending.h"

namespace kalvo {

struct ReplaceBatch {
  struct Staged {
    std::string temp, target;
  };
  bool sync = true;
  // A deque: its strings stay where they are as it grows, for the names
  // in pending, which a signal handler may read.
  std::deque<Staged> files;
  PendingList pending;
};

bool batch_syncs(const ReplaceBatch* b) { return b->sync; }

int batch_add(ReplaceBatch* b, const char* temp, const std::string& target, const std::string&) {
  try {
    b->files.push_back({temp, target});
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  if (pending_list_add(&b->pending, b->files.back().temp.c_str())) return 0;
  b->files.pop_back();
  return ENOMEM;
}

int replace_batch_new(bool sync, ReplaceBatch** out) {
  *out = new (std::nothrow) ReplaceBatch;
  if (*out == nullptr) return ENOMEM;
  (*out)->sync = sync;
  pending_add_list(&(*out)->pending);
  return 0;
}

int replace_batch_commit(ReplaceBatch* b) {
  DWORD flags = MOVEFILE_REPLACE_EXISTING | (b->sync ? MOVEFILE_WRITE_THROUGH : 0);
  int err = 0;
  std::size_t renamed = 0;
  for (; renamed < b->files.size(); ++renamed) {
    const ReplaceBatch::Staged& f = b->files[renamed];
    if (!MoveFileExA(f.temp.c_str(), f.target.c_str(), flags)) {
      err = replace_errno(GetLastError());
      break;
    }
  }
  for (std::size_t i = renamed; i < b->files.size(); ++i) DeleteFileA(b->files[i].temp.c_str());
  b->files.clear();
  replace_batch_abort(b);
  return err;
}

void replace_batch_abort(ReplaceBatch* b) {
  if (b == nullptr) return;
  for (const auto& f : b->files) DeleteFileA(f.temp.c_str());
  pending_drop_list(&b->pending);
  pending_list_free(&b->pending);
  delete b;
}

}  // namespace kalvo

// Batches of replacements on Windows (see replace_file.h): each file is
// flushed (FlushFileBuffers) as it is staged, as Windows has no flush of a
// whole volume that a process without privileges may call; the renames
// are written through.
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "replace_batch.h"
#include "replace_file.h"

namespace kalvo {

struct ReplaceBatch {
  struct Staged {
    std::string temp, target;
  };
  bool sync = true;
  std::vector<Staged> files;
};

bool batch_syncs(const ReplaceBatch* b) { return b->sync; }

int batch_add(ReplaceBatch* b, const char* temp, const std::string& target, const std::string&) {
  try {
    b->files.push_back({temp, target});
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return 0;
}

int replace_batch_new(bool sync, ReplaceBatch** out) {
  *out = new (std::nothrow) ReplaceBatch;
  if (*out == nullptr) return ENOMEM;
  (*out)->sync = sync;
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
  delete b;
  return err;
}

void replace_batch_abort(ReplaceBatch* b) {
  if (b == nullptr) return;
  for (const auto& f : b->files) DeleteFileA(f.temp.c_str());
  delete b;
}

}  // namespace kalvo

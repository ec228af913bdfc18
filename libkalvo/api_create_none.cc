// kalvo_create in a tree without the file replacement unit's platform part:
// it fails with ENOSYS, so that the library's symbols stay the same. Built
// only while replace_file_posix.cc / replace_file_win32.cc are missing.
#include <cerrno>

#include "api_internal.h"

namespace kalvo {

int target_write(ReplaceTarget*, const void*, std::size_t) { return ENOSYS; }
int target_commit(ReplaceTarget*) { return ENOSYS; }
void target_abort(ReplaceTarget*) {}

}  // namespace kalvo

extern "C" int kalvo_create(const char* path, kalvo_writer** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (path == nullptr) return KALVO_ERR_ARGUMENT;
  errno = ENOSYS;
  return KALVO_ERR_OPEN;
}

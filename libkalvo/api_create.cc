// kalvo_create: a writer into a file at a path, replaced atomically through
// replace_file.h, the one unit that replaces files.
#include <cerrno>
#include <new>

#include "api_internal.h"
#include "replace_file.h"

using namespace kalvo;

namespace kalvo {

// The replacement unit keeps paths in strings: an allocation that fails
// there becomes ENOMEM here, so that no exception leaves the library.
int target_write(ReplaceTarget* t, const void* data, std::size_t n) {
  try {
    return replace_write(t, data, n);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

int target_commit(ReplaceTarget* t) {
  try {
    return replace_commit(t);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

void target_abort(ReplaceTarget* t) { replace_abort(t); }

}  // namespace kalvo

extern "C" int kalvo_create(const char* path, kalvo_writer** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (path == nullptr) return KALVO_ERR_ARGUMENT;
  ReplaceTarget* t = nullptr;
  int e;
  try {
    e = replace_begin(path, &t);
  } catch (const std::bad_alloc&) {
    e = ENOMEM;
  }
  if (e != 0) {
    errno = e;
    return e == ENOMEM ? KALVO_ERR_NOMEM : KALVO_ERR_OPEN;
  }
  kalvo_writer* w = new_writer(nullptr, nullptr, t);
  if (w == nullptr) {
    replace_abort(t);
    return KALVO_ERR_NOMEM;
  }
  *out = w;
  return KALVO_OK;
}

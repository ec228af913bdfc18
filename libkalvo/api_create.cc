// kalvo_create: a writer into a file at a path, replaced atomically through
// replace_file.h, the one unit that replaces files.
#include <cerrno>

#include "api_internal.h"
#include "replace_file.h"

using namespace kalvo;

namespace kalvo {

int target_write(ReplaceTarget* t, const void* data, std::size_t n) {
  return replace_write(t, data, n);
}

int target_commit(ReplaceTarget* t) { return replace_commit(t); }

void target_abort(ReplaceTarget* t) { replace_abort(t); }

}  // namespace kalvo

extern "C" int kalvo_create(const char* path, kalvo_writer** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (path == nullptr) return KALVO_ERR_ARGUMENT;
  ReplaceTarget* t = nullptr;
  if (int e = replace_begin(path, &t); e != 0) {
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

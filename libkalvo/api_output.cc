// kalvo_output_*: a file at a path replaced whole, through replace_file.h,
// the one unit that replaces files. kalvo_create's writers write into one.
#include <cerrno>
#include <new>

#include "api_internal.h"
#include "replace_file.h"
#include "replace_file_cleanup.h"

using namespace kalvo;

namespace kalvo {

// The replacement unit keeps paths in strings: an allocation that fails
// there becomes ENOMEM here, so that no exception leaves the library.
int output_failed(kalvo_output* o, int err) {
  o->status = KALVO_ERR_WRITE;
  o->os_error = err > 0 ? err : 0;
  return o->status;
}

int output_begin(const char* path, bool named, kalvo_output** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (path == nullptr) return KALVO_ERR_ARGUMENT;
  auto* o = new (std::nothrow) kalvo_output;
  if (o == nullptr) return KALVO_ERR_NOMEM;
  o->target = nullptr;
  o->status = KALVO_OK;
  o->os_error = 0;
  int e;
  try {
    e = replace_begin(path, &o->target, named);
  } catch (const std::bad_alloc&) {
    e = ENOMEM;
  }
  if (e != 0) {
    delete o;
    errno = e;
    return e == ENOMEM ? KALVO_ERR_NOMEM : KALVO_ERR_OPEN;
  }
  *out = o;
  return KALVO_OK;
}

}  // namespace kalvo

extern "C" {

int kalvo_output_create(const char* path, kalvo_output** out) {
  return output_begin(path, false, out);
}

int kalvo_output_write(kalvo_output* o, const void* data, size_t len) {
  if (o == nullptr || (data == nullptr && len > 0)) return KALVO_ERR_ARGUMENT;
  if (o->status != KALVO_OK || len == 0) return o->status;
  if (int e = replace_write(o->target, data, len); e != 0) return output_failed(o, e);
  return KALVO_OK;
}

int kalvo_output_commit(kalvo_output* o) {
  if (o == nullptr) return KALVO_ERR_ARGUMENT;
  if (o->status == KALVO_OK) {
    int e;
    try {
      e = replace_commit(o->target);
    } catch (const std::bad_alloc&) {
      e = ENOMEM;
    }
    if (e != 0) output_failed(o, e);
  } else {
    replace_abort(o->target);
  }
  int status = o->status, err = o->os_error;
  delete o;
  // The output is gone, so errno is what says why: set from the failure's
  // own code, as Windows calls leave errno alone and the removal of the
  // temporary file may have changed it.
  if (status != KALVO_OK && err != 0) errno = err;
  return status;
}

void kalvo_output_abort(kalvo_output* o) {
  if (o == nullptr) return;
  replace_abort(o->target);
  delete o;
}

int kalvo_output_os_error(const kalvo_output* o) { return o == nullptr ? 0 : o->os_error; }

void kalvo_remove_temporary_files(void) { replace_remove_pending(); }

}  // extern "C"

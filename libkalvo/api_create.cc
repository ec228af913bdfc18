// kalvo_create: a writer into a file at a path, replaced whole through a
// kalvo_output (api_output.cc); and the end of every writer.
#include <cerrno>

#include "api_internal.h"

namespace kalvo {

int writer_into(int status, kalvo_output* o, kalvo_writer** out) {
  *out = nullptr;
  if (status != KALVO_OK) return status;
  kalvo_writer* w = new_writer(nullptr, nullptr, o);
  if (w == nullptr) {
    kalvo_output_abort(o);
    return KALVO_ERR_NOMEM;
  }
  *out = w;
  return KALVO_OK;
}

}  // namespace kalvo

extern "C" {

int kalvo_create(const char* path, kalvo_writer** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  kalvo_output* o = nullptr;
  int status = kalvo_output_create(path, &o);
  return kalvo::writer_into(status, o, out);
}

int kalvo_commit(kalvo_writer* w) {
  if (w == nullptr) return KALVO_ERR_ARGUMENT;
  kalvo_output* o = nullptr;
  int status = kalvo::writer_release(w, &o);
  if (o == nullptr) return status;
  if (status == KALVO_OK) return kalvo_output_commit(o);
  int err = errno;  // why the write failed; the removal may change it
  kalvo_output_abort(o);
  errno = err;
  return status;
}

void kalvo_abort(kalvo_writer* w) {
  if (w == nullptr) return;
  kalvo_output_abort(w->output);
  delete w;
}

}  // extern "C"

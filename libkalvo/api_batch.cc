// kalvo_batch_*: many files replaced with one flush to disk, through the
// batches of replace_file.h.
#include <cerrno>
#include <new>

#include "api_internal.h"
#include "replace_file.h"

using namespace kalvo;

namespace {

// Sets errno only from a positive err; with 0 or less, errno stays as the caller left it.
int write_failure(int err) {
  if (err > 0) errno = err;
  return KALVO_ERR_WRITE;
}

}  // namespace

extern "C" {

int kalvo_batch_new(unsigned flags, kalvo_batch** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  // Any bit other than KALVO_BATCH_NO_SYNC is refused, not ignored; *out is already null by then.
  if ((flags & ~static_cast<unsigned>(KALVO_BATCH_NO_SYNC)) != 0) return KALVO_ERR_ARGUMENT;
  auto* b = new (std::nothrow) kalvo_batch;
  if (b == nullptr) return KALVO_ERR_NOMEM;
  if (replace_batch_new((flags & KALVO_BATCH_NO_SYNC) == 0, &b->files) != 0) {
    delete b;
    return KALVO_ERR_NOMEM;
  }
  *out = b;
  return KALVO_OK;
}

// The batch is only checked for null here: the new file joins it when its writer or output is
// committed, through replace_stage.
int kalvo_batch_create(kalvo_batch* b, const char* path, kalvo_writer** out) {
  if (out == nullptr) return KALVO_ERR_ARGUMENT;
  *out = nullptr;
  if (b == nullptr) return KALVO_ERR_ARGUMENT;
  kalvo_output* o = nullptr;
  int status = output_begin(path, true, &o);
  return writer_into(status, o, out);
}

// Once both arguments are non-null, o is used up whatever the result, so its fields are copied out
// before the delete. An output with an earlier failed write is aborted and never staged.
int kalvo_batch_commit_output(kalvo_batch* b, kalvo_output* o) {
  if (b == nullptr || o == nullptr) return KALVO_ERR_ARGUMENT;
  int status = o->status, err = o->os_error;
  ReplaceTarget* t = o->target;
  delete o;
  if (status != KALVO_OK) {
    replace_abort(t);
    return write_failure(err);
  }
  if (int e = replace_stage(t, b->files); e != 0) return write_failure(e);
  return KALVO_OK;
}

int kalvo_batch_commit_writer(kalvo_batch* b, kalvo_writer* w) {
  if (b == nullptr || w == nullptr) return KALVO_ERR_ARGUMENT;
  kalvo_output* o = nullptr;
  int status = writer_release(w, &o);
  // A writer with a callback sink has no file to stage; it is ended all the same.
  if (o == nullptr) return status;
  if (status == KALVO_OK) return kalvo_batch_commit_output(b, o);
  int err = errno;  // why the write failed; the removal may change it
  kalvo_output_abort(o);
  errno = err;
  return status;
}

// Frees b even when the commit fails, so no kalvo_batch_abort may follow.
int kalvo_batch_commit(kalvo_batch* b) {
  if (b == nullptr) return KALVO_ERR_ARGUMENT;
  int e = replace_batch_commit(b->files);
  delete b;
  return e == 0 ? KALVO_OK : write_failure(e);
}

void kalvo_batch_abort(kalvo_batch* b) {
  if (b == nullptr) return;
  replace_batch_abort(b->files);
  delete b;
}

}  // extern "C"

// Writes a copy of every file named on the command line into a folder, all
// through one durable batch of kalvo.h: each source is read with a reader
// and put back variable by variable into a writer that the batch commits.
// Usage: batch_write [--no-sync] DEST_DIR FILE...
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kalvo.h"

namespace {

int fail(const std::string& what, int status) {
  std::fprintf(stderr, "batch_write: %s: %s (%s)\n", what.c_str(), kalvo_strerror(status),
               std::strerror(errno));
  return 1;
}

// Puts every variable of the reader, then its tail, into w.
int copy_variables(kalvo_reader* r, kalvo_writer* w) {
  const kalvo_var* v;
  int s;
  while ((s = kalvo_next(r, &v)) == KALVO_OK) {
    std::size_t len;
    const unsigned char* value = kalvo_var_value(v, &len);
    if ((s = kalvo_put_raw(w, kalvo_var_header(v), value, len)) != KALVO_OK) return s;
  }
  if (s != KALVO_END) return s;
  std::size_t tail_len;
  const unsigned char* tail = kalvo_tail(r, &tail_len);
  return kalvo_put_tail(w, tail, tail_len);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  unsigned flags = 0;
  if (argc > 1 && std::strcmp(argv[1], "--no-sync") == 0) {
    flags = KALVO_BATCH_NO_SYNC;
    ++first;
  }
  if (argc - first < 1) {
    std::fprintf(stderr, "usage: batch_write [--no-sync] DEST_DIR FILE...\n");
    return 2;
  }
  std::string dest = argv[first];
  kalvo_batch* b;
  if (int s = kalvo_batch_new(flags, &b); s != KALVO_OK) return fail("batch", s);
  for (int i = first + 1; i < argc; ++i) {
    const char* slash = std::strrchr(argv[i], '/');
    std::string out = dest + "/" + (slash != nullptr ? slash + 1 : argv[i]);
    kalvo_reader* r;
    kalvo_writer* w;
    int s = kalvo_open(argv[i], &r);
    if (s != KALVO_OK) {
      kalvo_batch_abort(b);
      return fail(argv[i], s);
    }
    if ((s = kalvo_batch_create(b, out.c_str(), &w)) != KALVO_OK) {
      kalvo_close(r);
      kalvo_batch_abort(b);
      return fail(out, s);
    }
    s = copy_variables(r, w);
    kalvo_close(r);
    if (s != KALVO_OK) {
      kalvo_abort(w);
      kalvo_batch_abort(b);
      return fail(out, s);
    }
    if ((s = kalvo_batch_commit_writer(b, w)) != KALVO_OK) {
      kalvo_batch_abort(b);
      return fail(out, s);
    }
  }
  if (int s = kalvo_batch_commit(b); s != KALVO_OK) return fail("commit", s);
  return 0;
}

#include "output_file.h"

#include <cerrno>

#include "libkalvo_fe/write_fully.h"

namespace kalvo {

namespace {

// The errno value of a failure of the output API: what it set, or EIO
// where it named none.
int failure(int err) { return err != 0 ? err : EIO; }

}  // namespace

int open_output_file(OutputFile& f, const std::string& path) {
  remove_temporary_on_signals();
  int s = kalvo_output_create(path.c_str(), &f.target);
  if (s == KALVO_OK) return 0;
  return s == KALVO_ERR_NOMEM ? ENOMEM : failure(errno);
}

int write_output(void* ctx, const char* data, std::size_t n) {
  OutputFile& f = *static_cast<OutputFile*>(ctx);
  if (f.target == nullptr) return write_fully(f.fd, data, n);
  if (kalvo_output_write(f.target, data, n) == KALVO_OK) return 0;
  return failure(kalvo_output_os_error(f.target));
}

int close_output(OutputFile& f, bool keep) {
  if (f.target == nullptr) return 0;
  kalvo_output* o = f.target;
  f.target = nullptr;
  if (!keep) {
    kalvo_output_abort(o);
    return 0;
  }
  errno = 0;
  return kalvo_output_commit(o) == KALVO_OK ? 0 : failure(errno);
}

}  // namespace kalvo

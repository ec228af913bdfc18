/*
 * Sends the export's bytes either to a descriptor or to a pending file replacement, depending on
 * whether the OutputFile has a target.
 */
#include "output_file.h"

#include "write_all.h"

namespace kalvo {

int open_output_file(OutputFile& f, const std::string& path) {
  remove_temporary_on_signals();
  return replace_begin(path.c_str(), &f.target);
}

int write_output(void* ctx, const char* data, std::size_t n) {
  OutputFile& f = *static_cast<OutputFile*>(ctx);
  return f.target != nullptr ? replace_write(f.target, data, n) : write_all(f.fd, data, n);
}

int close_output(OutputFile& f, bool keep) {
  if (f.target == nullptr) return 0;
  ReplaceTarget* t = f.target;
  // Cleared before the commit or abort, so a second call finds no target and returns 0.
  f.target = nullptr;
  if (keep) return replace_commit(t);
  replace_abort(t);
  return 0;
}

}  // namespace kalvo

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <csignal>

#include "output_file.h"

namespace kalvo {
namespace {

// Ctrl+C, Ctrl+Break and SIGTERM: the temporary file goes, then the
// program ends as it would have without the handler.
void remove_and_end(int sig) {
  kalvo_remove_temporary_files();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

const char kLineEnd[] = "\r\n";

int open_standard_output(OutputFile& f) {
  // Binary mode: the writers make the CR LF line ends themselves, and the
  // bytes of values must pass untranslated.
  errno = 0;
  if (_setmode(1, _O_BINARY) == -1) return errno != 0 ? errno : EBADF;
  f.fd = 1;
  return 0;
}

void remove_temporary_on_signals() {
  for (int sig : {SIGINT, SIGBREAK, SIGTERM}) {
    void (*old)(int) = std::signal(sig, remove_and_end);
    if (old == SIG_IGN) std::signal(sig, SIG_IGN);
  }
}

}  // namespace kalvo

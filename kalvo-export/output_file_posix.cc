#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "output_file.h"

namespace kalvo {
namespace {

// The temporary file goes, then the signal ends the program as it would
// have without the handler: it is blocked while the handler runs, and is
// delivered again, with its default action, once the handler returns.
void remove_and_end(int sig) {
  kalvo_remove_temporary_files();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

const char kLineEnd[] = "\n";

int open_standard_output(OutputFile& f) {
  // A closed descriptor 1 would otherwise be taken by the first file opened.
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1) return errno;
  f.fd = STDOUT_FILENO;
  return 0;
}

void remove_temporary_on_signals() {
  // A file-size limit then fails the write (EFBIG) instead of ending the
  // process.
  signal(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_and_end;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace kalvo

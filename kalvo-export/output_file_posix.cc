#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "output_file.h"
#include "platform/std_streams.h"

namespace kalvo {

const char kLineEnd[] = "\n";

int open_standard_output(OutputFile& f) {
  // A closed descriptor 1 would otherwise be taken by the first file opened.
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1) return errno;
  f.fd = STDOUT_FILENO;
  return 0;
}

int open_output_file(OutputFile& f, const std::string& path) {
  // A file-size limit then fails the write (EFBIG) instead of ending the
  // process with the temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string::size_type slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string temp = dir + ".kalvo-export-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return errno;
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) {
    int err = errno;
    close(fd);
    unlink(temp.c_str());
    return err;
  }
  f.fd = fd;
  f.path = path;
  f.temp = temp;
  return 0;
}

int write_output(void* ctx, const char* data, std::size_t n) {
  return write_all(static_cast<OutputFile*>(ctx)->fd, data, n);
}

int close_output(OutputFile& f, bool keep) {
  if (f.temp.empty()) return 0;
  int err = 0;
  if (keep && fsync(f.fd) != 0) err = errno;
  if (close(f.fd) != 0 && err == 0) err = errno;
  f.fd = -1;
  if (keep && err == 0 && rename(f.temp.c_str(), f.path.c_str()) != 0) err = errno;
  if (!keep || err != 0) unlink(f.temp.c_str());
  f.temp.clear();
  return err;
}

}  // namespace kalvo

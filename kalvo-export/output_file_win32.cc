#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "output_file.h"
#include "platform/std_streams.h"

namespace kalvo {

const char kLineEnd[] = "\r\n";

int open_standard_output(OutputFile& f) {
  // Binary mode: the writers make the CR LF line ends themselves, and the
  // bytes of values must pass untranslated.
  errno = 0;
  if (_setmode(1, _O_BINARY) == -1) return errno != 0 ? errno : EBADF;
  f.fd = 1;
  return 0;
}

int open_output_file(OutputFile& f, const std::string& path) {
  std::string::size_type sep = path.find_last_of("\\/:");
  std::string dir = sep == std::string::npos ? "" : path.substr(0, sep + 1);
  // A fresh name in the same folder, created exclusively.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "kalvo-export-%lu-%u.tmp",
                  static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    std::string temp = dir + suffix;
    int fd = _open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      f.fd = fd;
      f.path = path;
      f.temp = temp;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int write_output(void* ctx, const char* data, std::size_t n) {
  return write_all(static_cast<OutputFile*>(ctx)->fd, data, n);
}

int close_output(OutputFile& f, bool keep) {
  if (f.temp.empty()) return 0;
  int err = 0;
  if (keep && _commit(f.fd) != 0) err = errno;
  if (_close(f.fd) != 0 && err == 0) err = errno;
  f.fd = -1;
  if (keep && err == 0 &&
      !MoveFileExA(f.temp.c_str(), f.path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  if (!keep || err != 0) _unlink(f.temp.c_str());
  f.temp.clear();
  return err;
}

}  // namespace kalvo

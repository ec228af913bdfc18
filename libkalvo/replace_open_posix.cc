#include "replace_open_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kalvo {
std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// N for "/proc/self/fd/N", "/proc/PID/fd/N" of this process and
// "/dev/fd/N"; otherwise -1.
int descriptor_of(const std::string& p) {
  std::string self = "/proc/" + std::to_string(static_cast<long>(getpid())) + "/fd/";
  for (const std::string& prefix : {std::string("/proc/self/fd/"), std::string("/dev/fd/"), self}) {
    if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0) continue;
    int n = 0;
    for (std::size_t i = prefix.size(); i < p.size(); ++i) {
      if (p[i] < '0' || p[i] > '9' || n > 100000) return -1;
      n = n * 10 + (p[i] - '0');
    }
    return n;
  }
  return -1;
}

// The temporary file is made in the final target's folder: a rename works
// only within one file system. A link to one of the process's own
// descriptors (/dev/stdout is one) ends the walk: the file behind it is
// written through that descriptor, as writing to standard output would.
int resolve_links(const std::string& path, std::string& out, int* descriptor) {
  std::string p = path;
  *descriptor = -1;
  for (int hops = 0; hops < 40; ++hops) {
    if ((*descriptor = descriptor_of(p)) >= 0) return 0;
    struct stat st;
    bool found = lstat(p.c_str(), &st) == 0;
    if (!found && errno != ENOENT) return errno;
    if (!found || !S_ISLNK(st.st_mode)) {
      out = p;
      return 0;
    }
    // The link's text is read into the heap: a PATH_MAX buffer would give
    // the function a stack frame of over a page.
    std::string link(PATH_MAX, '\0');
    ssize_t n = readlink(p.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == link.size()) return ENAMETOOLONG;
    link.resize(static_cast<std::size_t>(n));
    p = link[0] == '/' ? link : folder_of(p) + link;
  }
  return ELOOP;
}

// A descriptor of 0, 1 or 2 (when the program was started with one of
// them closed) is moved higher: the program would take it for a standard
// stream, and read its input from this file or print its messages into it.
int off_standard_streams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int err = errno;
  close(fd);
  errno = err;
  return moved;
}

void sync_folder(const std::string& dir) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems cannot; the rename stands all the same
  close(fd);
}

int connect_socket(const char* path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::strcpy(addr.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace kalvo

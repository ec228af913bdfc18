// A disk that fills up at once: a tmpfs of 64 KiB mounted on a folder of
// the test's own (root only), unmounted at the end.
#ifndef KALVO_TEST_SMALL_DISK_H_
#define KALVO_TEST_SMALL_DISK_H_

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "temp_dir.h"

namespace kalvo_test {

struct SmallDisk {
  std::string path;  // empty when it cannot be mounted, and why says why
  std::string why;

  explicit SmallDisk(const kalvo::TempDir& dir) {
    if (geteuid() != 0) {
      why = "mounting a tmpfs needs root";
      return;
    }
    dir.mkdir("small");
    std::string mnt = dir.str() + "/small";
    if (mount("kalvo-test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) {
      why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
      return;
    }
    path = mnt;
  }
  ~SmallDisk() {
    if (!path.empty()) umount(path.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
};

}  // namespace kalvo_test

#endif  // KALVO_TEST_SMALL_DISK_H_

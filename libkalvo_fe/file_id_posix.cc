/*
 * Turns stat results into file identities that same_file can compare, leaving id untouched on
 * failure.
 */
#include <sys/stat.h>

#include <string>

#include "libkalvo_fe/files.h"

namespace kalvo {
namespace {

FileId id_of(const struct stat& st) {
  FileId id;
  id.volume = static_cast<unsigned long long>(st.st_dev);
  // index[1] keeps its default 0, so two POSIX identities differ only by device or inode.
  id.index[0] = static_cast<unsigned long long>(st.st_ino);
  return id;
}

}  // namespace

bool exact_file_id(const std::string& path, FileId& id) {
  struct stat st;
  // Only directories are refused here; a device or FIFO still gets an identity.
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  id = id_of(st);
  return true;
}

bool regular_file_id(const std::string& path, FileId& id) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id = id_of(st);
  return true;
}

bool handle_file_id(int handle, FileId& id) {
  struct stat st;
  if (fstat(handle, &st) != 0) return false;
  id = id_of(st);
  return true;
}

}  // namespace kalvo

// The paths and descriptors of replace_file_posix.cc.
#ifndef KALVO_REPLACE_OPEN_POSIX_H_
#define KALVO_REPLACE_OPEN_POSIX_H_

#include <string>

namespace kalvo {

// The folder part of path: "" or ending in '/'.
std::string folder_of(const std::string& path);

// Follows the symlinks at the end of path (the kernel follows those of the
// folders on the way) to the name of a file that is not a link, or of none.
// When the walk meets a name of one of the process's own descriptors
// (/proc/self/fd/N, /dev/fd/N), *descriptor is N and out is not set;
// otherwise *descriptor is -1. Returns 0 or an errno value.
int resolve_links(const std::string& path, std::string& out, int* descriptor);

// Moves a descriptor of 0, 1 or 2 above them (closing the old one), and
// gives any other back as it is; -1 stays -1. errno is set on failure.
int off_standard_streams(int fd);

// Connects to the Unix socket at path, for writing. -1 with errno on
// failure.
int connect_socket(const char* path);

// Flushes the folder's entries to disk ("" is the working folder), where
// the file system can.
void sync_folder(const std::string& dir);

// For tests: when on, replace_begin writes a named temporary file, as it
// does where the platform cannot write one unnamed (no O_TMPFILE).
void replace_force_named_temp(bool on);

}  // namespace kalvo

#endif  // KALVO_REPLACE_OPEN_POSIX_H_

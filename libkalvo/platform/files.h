// Memory files on the host's file system.
#ifndef KALVO_PLATFORM_FILES_H_
#define KALVO_PLATFORM_FILES_H_

#include <cstddef>
#include <string>
#include <vector>

namespace kalvo {

// Opens the file of a working name for binary reading, the way MS-DOS finds
// names: without regard to ASCII case, with \ and / both separating
// directories. Returns a handle, or -1 when there is no such file, it cannot
// be read, or it is a directory (errno then says which, for a message).
// Never creates or changes anything.
int open_memory_file(const std::string& name);

// Reads up to cap bytes from the handle that ctx points to (an int). A
// FillFn: the count read, 0 at the end, negative on failure.
long read_memory_file(void* ctx, unsigned char* dst, std::size_t cap);

void close_memory_file(int handle);

// Appends the names in the directory that prefix names ("" for the current
// one, found without regard to case), leaving out ".", ".." and hidden
// entries. Returns false when there is no such directory. A ListDirectoryFn.
bool list_directory(const std::string& prefix, std::vector<std::string>& names);

// Which file a name or handle is: device and inode on POSIX, volume serial
// number and file index on Windows. Two names of one file (links, another
// spelling) give the same identity.
struct FileId {
  unsigned long long volume = 0;
  unsigned long long index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// The identity of the file that open_memory_file(name) would open, found
// the same way but without opening it. False when there is none.
bool memory_file_id(const std::string& name, FileId& id);

// The identity of the regular file at path, symlinks followed. False when
// path names no regular file (nothing, a folder, a device, a pipe).
bool regular_file_id(const std::string& path, FileId& id);

// The identity of the file open on handle; false when it has none (a
// closed handle, or on Windows a pipe or console).
bool handle_file_id(int handle, FileId& id);

}  // namespace kalvo

#endif  // KALVO_PLATFORM_FILES_H_

// Memory files on the host's file system.
#ifndef KALVO_FE_FILES_H_
#define KALVO_FE_FILES_H_

#include <cstddef>
#include <string>
#include <vector>

namespace kalvo {

// Opens the file of a working name for binary reading, the way MS-DOS finds
// names: without regard to ASCII case, with \ and / both separating
// directories. Returns a handle, or -1 when there is no such file, it cannot
// be read, or it is a directory (errno then says which, for a message).
// Never creates or changes anything. When opened is given, it receives the
// path that was opened: name itself, or the spelling found on disk.
int open_memory_file(const std::string& name, std::string* opened = nullptr);

// Opens path exactly as spelled, for binary reading, with the same checks
// as open_memory_file (a directory is a failure, errno EISDIR; a FIFO with
// no writer does not hang the open). On Windows, whose file system matches
// names without regard to case, opened receives the path with each
// component spelled as on disk; elsewhere path itself.
int open_exact_file(const std::string& path, std::string* opened = nullptr);

// Reads up to cap bytes from the handle that ctx points to (an int). A
// FillFn: the count read, 0 at the end, negative on failure.
long read_memory_file(void* ctx, unsigned char* dst, std::size_t cap);

void close_memory_file(int handle);

// Appends the names in the directory that prefix names ("" for the current
// one, found without regard to case), leaving out ".", ".." and hidden
// entries. Returns false when there is no such directory. A ListDirectoryFn.
bool list_directory(const std::string& prefix, std::vector<std::string>& names);

// Which file a name or handle is: device and inode on POSIX, volume serial
// number and 128-bit file ID on Windows. Two names of one file (links,
// another spelling) give the same identity.
struct FileId {
  unsigned long long volume = 0;
  unsigned long long index[2] = {0, 0};
};

// True when a and b are one file. A volume of 0 is unknown and matches any:
// Wine gives none for a handle that it inherited from the host.
inline bool same_file(const FileId& a, const FileId& b) {
  return a.index[0] == b.index[0] && a.index[1] == b.index[1] &&
         (a.volume == b.volume || a.volume == 0 || b.volume == 0);
}

// The identity of the file that open_memory_file(name) would open, found
// the same way but without opening it. False when there is none.
bool memory_file_id(const std::string& name, FileId& id);

// The identity of what open_exact_file(path) would open, without opening
// it. False when nothing is there, or a folder.
bool exact_file_id(const std::string& path, FileId& id);

// The identity of the regular file at path, symlinks followed. False when
// path names no regular file (nothing, a folder, a device, a pipe).
bool regular_file_id(const std::string& path, FileId& id);

// The identity of the file open on handle; false when it has none (a
// closed handle, or on Windows a pipe or console).
bool handle_file_id(int handle, FileId& id);

}  // namespace kalvo

#endif  // KALVO_FE_FILES_H_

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

}  // namespace kalvo

#endif  // KALVO_PLATFORM_FILES_H_

// Reading an input twice, for --strict: a file is checked whole before any
// of its records is written.
#ifndef KALVO_EXPORT_SECOND_READ_H_
#define KALVO_EXPORT_SECOND_READ_H_

#include <cstddef>
#include <cstdint>

namespace kalvo {

// For a regular file: true, with *start its current position, where a
// second read starts again. False for a pipe, a FIFO or a device, which
// cannot be read twice.
bool can_read_again(int handle, std::int64_t* start);

// For a regular file: the bytes from its current position to its end
// (0 when it is already there). -1 for a pipe, a FIFO or a device.
std::int64_t bytes_left(int handle);

// Sets the position of a regular file back to start. Returns 0 or an errno
// value.
int read_again_from(int handle, std::int64_t start);

// A temporary file for the copy of an input that cannot be read twice: its
// name is gone (or goes at its close), so nothing is left behind. Returns a
// handle for write_spool and then read_memory_file (after
// read_again_from(handle, 0)); -1 with errno set on failure. Closed with
// close_memory_file.
int open_spool();

// Writes all n bytes. Returns 0 or an errno value.
int write_spool(int handle, const unsigned char* data, std::size_t n);

}  // namespace kalvo

#endif  // KALVO_EXPORT_SECOND_READ_H_

// Writing a file in place of another, without ever destroying anything: a
// regular file or a new name is replaced atomically (nothing appears at the
// name until the commit succeeds), a device, FIFO or socket is written
// straight through, and a symlink's target is replaced. An existing file
// keeps its mode, and its owner where the process may set it.
#ifndef KALVO_REPLACE_FILE_H_
#define KALVO_REPLACE_FILE_H_

#include <cstddef>

namespace kalvo {

// One file being written; defined by the platform's unit.
struct ReplaceTarget;

// Starts writing in place of path. On success *out is the target, to be
// ended by replace_commit or replace_abort. Returns 0 or an errno value
// (ENOMEM when the target cannot be allocated); *out is then nullptr.
int replace_begin(const char* path, ReplaceTarget** out);

// Writes all n bytes. Returns 0 or an errno value.
int replace_write(ReplaceTarget* t, const void* data, std::size_t n);

// Flushes the bytes to disk and puts them at the path (for a device or FIFO,
// just closes it). Always frees t. Returns 0 or an errno value; on failure
// the path is left as it was and no temporary file remains.
int replace_commit(ReplaceTarget* t);

// Drops what was written: the path is left as it was and no temporary file
// remains. Frees t; nullptr is allowed.
void replace_abort(ReplaceTarget* t);

}  // namespace kalvo

#endif  // KALVO_REPLACE_FILE_H_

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
// ended by replace_commit, replace_stage or replace_abort. With named, the
// temporary file has a name from the start, as replace_stage gives it one
// anyway (where it would otherwise be unnamed, on Linux). Returns 0 or an
// errno value (ENOMEM when the target cannot be allocated); *out is then
// nullptr.
int replace_begin(const char* path, ReplaceTarget** out, bool named = false);

// Writes all n bytes. Returns 0 or an errno value.
int replace_write(ReplaceTarget* t, const void* data, std::size_t n);

// Flushes the bytes to disk and puts them at the path (for a device or FIFO,
// just closes it). Always frees t. Returns 0 or an errno value; on failure
// the path is left as it was and no temporary file remains.
int replace_commit(ReplaceTarget* t);

// Drops what was written: the path is left as it was and no temporary file
// remains. Frees t; nullptr is allowed.
void replace_abort(ReplaceTarget* t);

// Many replacements made durable together (replace_batch_*.cc): each file
// is written whole under a temporary name beside its target, then one flush
// makes them all durable, and only then are they renamed into place.
struct ReplaceBatch;

// A new, empty batch; with sync false nothing is flushed to disk. Returns 0
// or ENOMEM.
int replace_batch_new(bool sync, ReplaceBatch** out);

// Hands what t wrote to b, to be put at its path by replace_batch_commit: the
// file's write-back is started, it gets a temporary name and its descriptor
// is closed, so that b keeps only names. A device or FIFO is just closed, as
// replace_commit does. Always frees t. Returns 0 or an errno value; on
// failure the path is left as it was and no temporary file remains.
int replace_stage(ReplaceTarget* t, ReplaceBatch* b);

// Flushes every file of b to disk at once (unless b does not sync), then
// renames each into place in the order they were staged, then syncs each of
// their folders once. Always frees b. Returns 0 or an errno value: when the
// flush fails nothing is replaced; when a rename fails the files staged
// before it are in place and it and the later ones are left as they were.
// No temporary file remains either way.
int replace_batch_commit(ReplaceBatch* b);

// Drops every file of b: their paths are left as they were and no temporary
// file remains. Frees b; nullptr is allowed.
void replace_batch_abort(ReplaceBatch* b);

}  // namespace kalvo

#endif  // KALVO_REPLACE_FILE_H_

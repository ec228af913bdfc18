// The batch's side of replace_stage (replace_file.h): what a staged file
// leaves with the batch.
#ifndef KALVO_REPLACE_BATCH_H_
#define KALVO_REPLACE_BATCH_H_

#include <string>

namespace kalvo {

struct ReplaceBatch;

// Whether the batch flushes its files to disk.
bool batch_syncs(const ReplaceBatch* b);

#ifndef _WIN32
// Notes the file system of the open file fd, in the folder dir, for the
// batch's flush. Returns 0 or an errno value.
int batch_note_file(ReplaceBatch* b, int fd, const std::string& dir);

// For tests: when err is not 0, the flush of every batch that syncs fails
// with err once it has flushed, as where writing back to the disk failed.
void replace_batch_fail_flush(int err);
#endif

// Takes over the temporary file temp, to be renamed to target (in the
// folder dir, "" or ending in a separator) at the commit. Returns 0 or
// ENOMEM; on failure temp is still the caller's to remove.
int batch_add(ReplaceBatch* b, const char* temp, const std::string& target, const std::string& dir);

}  // namespace kalvo

#endif  // KALVO_REPLACE_BATCH_H_

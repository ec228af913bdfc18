// The files that a batch of replacements (replace_batch_*.cc) has staged:
// their temporary names and their targets, known to the signal handlers'
// removal (replace_pending.h) until the batch ends.
#ifndef KALVO_REPLACE_STAGED_H_
#define KALVO_REPLACE_STAGED_H_

#include <cstddef>
#include <deque>
#include <string>

#include "replace_pending.h"

namespace kalvo {

struct StagedFiles {
  struct File {
    std::string temp, target;
  };
  // A deque: its strings stay where they are as it grows, for the names in
  // pending, which a signal handler may read.
  std::deque<File> files;
  PendingList pending;
};

// Makes the names of s known to pending_for_each.
void staged_begin(StagedFiles& s);

// Adds a file. Returns 0 or ENOMEM (then temp is still the caller's).
int staged_add(StagedFiles& s, const char* temp, const std::string& target);

// Removes the temporary files from the one at index from on (with remove),
// and forgets every file.
void staged_end(StagedFiles& s, std::size_t from, void (*remove)(const char* name));

// Moves each temporary file to its target in order (move returns 0 or an
// errno value) up to the first failure, then ends s as staged_end does from
// there. Returns 0 or the failure's errno value; *moved receives how many
// files went in.
int staged_move_all(StagedFiles& s, int (*move)(const char* temp, const char* target),
                    void (*remove)(const char* name), std::size_t* moved);

}  // namespace kalvo

#endif  // KALVO_REPLACE_STAGED_H_

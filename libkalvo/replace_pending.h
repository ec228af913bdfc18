// The names of the temporary files that replacements have under way, kept
// where a signal handler can read them (see replace_file_cleanup.h).
#ifndef KALVO_REPLACE_PENDING_H_
#define KALVO_REPLACE_PENDING_H_

#include <atomic>

namespace kalvo {

// The names of one owner's temporary files, as many as it has: a chain of
// chunks that only grows until the owner drops it whole.
struct PendingList {
  static constexpr int kNames = 64;
  std::atomic<const char*> names[kNames] = {};
  std::atomic<PendingList*> next{nullptr};
  PendingList* last = this;  // the owner's: the chunk being filled
  int used = 0;              // the owner's: names in last
};

// Remembers name, which must stay unchanged until pending_drop(name).
// Returns false when the table is full: the name is then not removed on a
// signal.
bool pending_add(const char* name);

// Forgets name; nothing to do when it is not remembered.
void pending_drop(const char* name);

// Remembers list (whose names pending_list_add adds) until
// pending_drop_list(list). Returns false when the table of lists is full:
// its names are then not removed on a signal.
bool pending_add_list(PendingList* list);
void pending_drop_list(PendingList* list);

// Adds name, which must stay unchanged until the list is dropped, to the
// list that starts at head. Returns false when a chunk cannot be allocated.
bool pending_list_add(PendingList* head, const char* name);

// Frees the chunks after head (head is the owner's).
void pending_list_free(PendingList* head);

// Calls remove on every name remembered, those of the lists too. Async-signal-safe when remove is.
void pending_for_each(void (*remove)(const char* name));

}  // namespace kalvo

#endif  // KALVO_REPLACE_PENDING_H_

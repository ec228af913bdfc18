// The names of the temporary files that replacements have under way, kept
// where a signal handler can read them (see replace_file_cleanup.h).
#ifndef KALVO_REPLACE_PENDING_H_
#define KALVO_REPLACE_PENDING_H_

namespace kalvo {

// Remembers name, which must stay unchanged until pending_drop(name).
// Returns false when the table is full: the name is then not removed on a
// signal.
bool pending_add(const char* name);

// Forgets name; nothing to do when it is not remembered.
void pending_drop(const char* name);

// Calls remove on every name remembered. Async-signal-safe when remove is.
void pending_for_each(void (*remove)(const char* name));

}  // namespace kalvo

#endif  // KALVO_REPLACE_PENDING_H_

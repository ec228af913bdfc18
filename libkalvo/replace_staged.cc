/*
 * Holds every staged name twice, in the deque that owns the strings and in the pending list that a
 * signal handler reads, and keeps the two in step until the batch is renamed or removed.
 */
#include "replace_staged.h"

#include <cerrno>
#include <new>

namespace kalvo {

void staged_begin(StagedFiles& s) { pending_add_list(&s.pending); }

int staged_add(StagedFiles& s, const char* temp, const std::string& target) {
  try {
    s.files.push_back({temp, target});
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  if (pending_list_add(&s.pending, s.files.back().temp.c_str())) return 0;
  s.files.pop_back();
  return ENOMEM;
}

void staged_end(StagedFiles& s, std::size_t from, void (*remove)(const char* name)) {
  for (std::size_t i = from; i < s.files.size(); ++i) remove(s.files[i].temp.c_str());
  // The list is dropped before its chunks and the strings are freed, since the handler could still
  // be following them.
  pending_drop_list(&s.pending);
  pending_list_free(&s.pending);
  s.files.clear();
}

int staged_move_all(StagedFiles& s, int (*move)(const char* temp, const char* target),
                    void (*remove)(const char* name), std::size_t* moved) {
  int err = 0;
  std::size_t i = 0;
  for (; i < s.files.size(); ++i)
    if ((err = move(s.files[i].temp.c_str(), s.files[i].target.c_str())) != 0) break;
  *moved = i;
  staged_end(s, i, remove);
  return err;
}

}  // namespace kalvo

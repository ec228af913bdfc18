// Records whose variables were built ahead, kept in a fixed arena: what the
// importer needs of each to write it in its turn.
#ifndef KALVO_IMPORT_PREPARED_RECORD_H_
#define KALVO_IMPORT_PREPARED_RECORD_H_

#include <cstddef>
#include <string_view>

#include "variable_builder.h"

namespace kalvo {

// A prepared record: its line and the line's place in its chunk, its file
// and tail (empty when it ends no file).
struct Prepared {
  const char* line;
  std::size_t len;
  std::size_t index;  // 0 for the chunk's first line
  std::string_view file, tail;
};

// Appends p (file and tail copied; tail only when has_tail) with the
// variable v to arena[used, cap); false when it does not fit.
bool prepared_append(char* arena, std::size_t cap, std::size_t& used, const Prepared& p,
                     bool has_tail, const Variable& v);

// The record at arena[read, used) into out (its texts point into the arena)
// and its variable into v; false when none is left.
bool prepared_next(const char* arena, std::size_t used, std::size_t& read, Prepared& out,
                   Variable& v);

}  // namespace kalvo

#endif  // KALVO_IMPORT_PREPARED_RECORD_H_

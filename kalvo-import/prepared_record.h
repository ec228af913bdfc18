// Records whose variables were built ahead, kept in a fixed arena: what the
// importer needs of each to write it in its turn.
#ifndef KALVO_IMPORT_PREPARED_RECORD_H_
#define KALVO_IMPORT_PREPARED_RECORD_H_

#include <cstddef>
#include <string_view>

#include "record.h"
#include "variable_builder.h"

namespace kalvo {

// A prepared record: its line and the line's place in its chunk, its file
// and tail (empty when it ends no file), and what put_variable would write
// of its variable.
struct Prepared {
  const char* line;
  std::size_t len;
  std::size_t index;  // 0 for the chunk's first line
  std::string_view file, tail;
  bool same_file;  // the record before it in its chunk has its file (file is then empty)
  Via via;
  const char* name;       // NUL-terminated, for the typed puts
  std::string_view data;  // kText: the text; kRaw: the value bytes
  double number;
  int width, decimals;
  bool logical;
  const unsigned char* header;  // kRaw
};

// Where a record's line is, in its chunk, and whether the record before it
// there has the same file.
struct LinePlace {
  const char* line;
  std::size_t len;
  std::size_t index;
  bool same_file;
};

// Appends the record r of the line (its file, unless the same, and its tail
// copied) with its variable v to arena[used, cap); false when it does not
// fit.
bool prepared_append(char* arena, std::size_t cap, std::size_t& used, const LinePlace& at,
                     const Record& r, const Variable& v);

// The record at arena[read, used) into out, which points into the arena;
// false when none is left.
bool prepared_next(const char* arena, std::size_t used, std::size_t& read, Prepared& out);

// Writes the prepared variable as put_variable writes v; a KALVO_* status.
int put_prepared(kalvo_writer* w, const Prepared& p);

}  // namespace kalvo

#endif  // KALVO_IMPORT_PREPARED_RECORD_H_

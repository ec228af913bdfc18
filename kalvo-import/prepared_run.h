// Records whose variables a worker wrote ahead, kept in a fixed arena as
// runs: the records of one file, one after another in a chunk, as the bytes
// that the library's writer made of their variables. The importer puts a
// run's bytes whole into its file's writer (kalvo_put_variables).
#ifndef KALVO_IMPORT_PREPARED_RUN_H_
#define KALVO_IMPORT_PREPARED_RUN_H_

#include <cstddef>
#include <string_view>

#include "kalvo.h"
#include "record.h"
#include "variable_builder.h"

namespace kalvo {

// A run as the importer reads it: the line of its first record and that
// line's place in its chunk (for messages), its file (empty when
// same_file), its variables' bytes and its file's tail (empty when it ends
// no file: a run ends with the first record that has a tail).
struct Run {
  const char* line;
  std::size_t len;
  std::size_t index;  // 0 for the chunk's first line
  bool same_file;     // the record before it in its chunk has its file
  std::string_view file, bytes, tail;
};

// Where a record's line is in its chunk, and whether the record before it
// there has the same file.
struct LinePlace {
  const char* line;
  std::size_t len;
  std::size_t index;
  bool same_file;
};

// A worker's runs in the arena [0, cap) of a chunk (cap a multiple of 8):
// the open run's writer, and where its bytes go.
struct RunWriter {
  char* arena;
  std::size_t cap;
  std::size_t used = 0;  // the arena's bytes of the runs ended
  kalvo_writer* w = nullptr;
  std::size_t data_at = 0;      // where the open run's variables' bytes go
  std::size_t bytes = 0;        // those bytes so far
  std::size_t handed = 0;       // of them, what the writer handed over
  std::size_t records = 0;      // the open run's
  const char* first = nullptr;  // the line of the open run's first record
  std::size_t first_index = 0;
  bool dropped = false;  // a run could not be kept: nothing more is added
};

// Adds the record r with its variable v (built from it) to the runs:
// writes it into the open run, or a new one where its file differs or the
// run before it ended. False when it is left to the importer, which then
// tells what one thread would: a tail it does not take as it stands (too
// long, or after a cut value), a put the writer refuses (after a cut
// value), or no room left.
bool run_add(RunWriter& rw, const LinePlace& at, const Record& r, const Variable& v);

// Ends the open run, if any. False when its bytes could not be kept: then
// the run is dropped, and *line and *index say where its first record is,
// from where the importer takes the chunk's lines.
bool run_end(RunWriter& rw, const char** line, std::size_t* index);

// The run at arena[read, used) into out, which points into the arena;
// false when none is left.
bool run_next(const char* arena, std::size_t used, std::size_t& read, Run& out);

}  // namespace kalvo

#endif  // KALVO_IMPORT_PREPARED_RUN_H_

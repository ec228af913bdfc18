// Reads the variables of one memory file through the public API (kalvo.h)
// and hands each to the writer.
#ifndef KALVO_EXPORT_EXPORT_WALK_H_
#define KALVO_EXPORT_EXPORT_WALK_H_

#include <cstddef>
#include <cstdint>

#include "kalvo.h"
#include "variable.h"
#include "writer.h"

namespace kalvo {

// Where a walk is in its file, and the first variable it met whose type
// letter is none of C, N, D and L, which makes the file suspect
// (kalvo_suspect): what follows such a one may be no variables at all
// (random bytes, another layout).
struct WalkState {
  std::size_t position = 0;  // variables read so far
  bool odd_met = false;
  std::size_t odd_position = 0;  // from 1
  std::uint64_t odd_offset = 0;  // of its header, from 0
  unsigned char odd_letter = 0;  // bit 7 cleared
  bool read_failed = false;      // the file ended in a failed read
};

// The variable that kv is, typed as the writers take it (all but its
// position); with raw, its stored bytes too. Its bytes are kv's.
void type_variable(const kalvo_var* kv, bool raw, Variable& v);

// Exports the variables that r gives, in file order, to the end (where the
// reader's cut-tail policy ends the file; a value cut short is exported,
// marked cut), then the trailing bytes. A failed read ends the walk there,
// without the variable that it cut, and sets st.read_failed. Stops early
// once the writer's output has failed.
// Returns true right after exporting the first odd variable (st says
// which), so that the caller may tell at once; called again, it goes on to
// the end. Returns false at the end.
bool walk_variables(kalvo_reader* r, Writer& w, WalkState& st);

// walk_variables to the end, in one call. Returns the count of variables
// exported.
std::size_t export_variables(kalvo_reader* r, Writer& w);

// Reads what r gives as the walk would, without exporting anything, up to
// its end, a failed read (st.read_failed) or, with stop_at_odd, its first
// odd variable; every name and text read is added to guess when it is not
// NULL. Returns true when there is an odd variable (st says which).
bool read_ahead(kalvo_reader* r, WalkState& st, bool stop_at_odd, kalvo_guess* guess);

}  // namespace kalvo

#endif  // KALVO_EXPORT_EXPORT_WALK_H_

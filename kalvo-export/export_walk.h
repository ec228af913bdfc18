// Reads the variables of one memory file and hands each to the writer.
#ifndef KALVO_EXPORT_EXPORT_WALK_H_
#define KALVO_EXPORT_EXPORT_WALK_H_

#include <cstddef>
#include <cstdint>

#include "block_reader.h"
#include "memfile_format.h"
#include "writer.h"

namespace kalvo {

// The largest stored length of a character value.
inline constexpr std::size_t kMaxTextSize = 65535;

// Where a walk is in its file, and the first variable it met whose type
// letter is none of C, N, D and L: what follows such a one may be no
// variables at all (random bytes, another layout).
struct WalkState {
  std::size_t position = 0;  // variables read so far
  std::uint64_t offset = 0;  // bytes read so far: where the next header starts
  bool odd_met = false;
  std::size_t odd_position = 0;  // from 1
  std::uint64_t odd_offset = 0;  // of its header, from 0
  unsigned char odd_letter = 0;  // bit 7 cleared
};

// Exports the variables of the file behind in, in file order, from its
// current position to its end (the format's cut-tail policy: the first
// header that cannot be read whole ends it; a value cut short is exported,
// marked cut, and ends it too). text_buffer holds kMaxTextSize bytes, for a
// character value that crosses an input block. Stops early once the
// writer's output has failed. Returns true right after exporting the first
// odd variable (st says which), so that the caller may tell at once; called
// again, it goes on to the end. Returns false at the end.
bool walk_variables(BlockReader& in, Writer& w, unsigned char* text_buffer, WalkState& st);

// walk_variables to the end, in one call. Returns the count of variables
// exported.
std::size_t export_variables(BlockReader& in, Writer& w, unsigned char* text_buffer);

// Reads the file behind in as the walk would, without exporting anything,
// up to its end or its first odd variable. Returns true when there is one
// (st says which). text_buffer as for walk_variables.
bool find_odd_variable(BlockReader& in, unsigned char* text_buffer, WalkState& st);

// True for the type letters that have a value.
inline bool is_known_type(unsigned char letter) {
  return letter == kTypeCharacter || letter == kTypeNumeric || letter == kTypeDate ||
         letter == kTypeLogical;
}

}  // namespace kalvo

#endif  // KALVO_EXPORT_EXPORT_WALK_H_

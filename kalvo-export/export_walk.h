// Reads the variables of one memory file and hands each to the writer.
#ifndef KALVO_EXPORT_EXPORT_WALK_H_
#define KALVO_EXPORT_EXPORT_WALK_H_

#include <cstddef>

#include "block_reader.h"
#include "writer.h"

namespace kalvo {

// The largest stored length of a character value.
inline constexpr std::size_t kMaxTextSize = 65535;

// Exports every variable of the file behind in, in file order, from its
// current position to its end (the format's cut-tail policy: the first
// header that cannot be read whole ends it; a value cut short is exported,
// marked cut, and ends it too). text_buffer holds kMaxTextSize bytes, for a
// character value that crosses an input block. Stops early once the
// writer's output has failed. Returns the count of variables exported.
std::size_t export_variables(BlockReader& in, Writer& w, unsigned char* text_buffer);

}  // namespace kalvo

#endif  // KALVO_EXPORT_EXPORT_WALK_H_

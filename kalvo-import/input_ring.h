// The input buffer as a ring, for a reader whose workers parse the queued
// lines in place while it reads on: a read goes after the bytes read, up to
// the buffer's end, or, once the reads went on at the buffer's front, up to
// the oldest queued chunk; the bytes read reach the buffer's end, and the
// line they end in moves to its front, only when no queued chunk lies
// there. So no byte that a worker may read changes under it.
#ifndef KALVO_IMPORT_INPUT_RING_H_
#define KALVO_IMPORT_INPUT_RING_H_

#include <cstddef>

#include "input_buffer.h"

namespace kalvo {

// The end of the bytes whose whole lines may be queued: a parser reads up
// to kInputPadding bytes past a line's end, and those bytes must stay as
// they are until it is done; they do from the input's end, and at the
// buffer's end (its padding).
std::size_t ring_settled(const InputBuffer& in);

// Where the next read may fill up to, with the oldest queued chunk
// beginning at oldest (nullptr: none is queued).
std::size_t ring_read_top(const InputBuffer& in, const char* oldest);

// Moves the line that the bytes read end in to the buffer's front, when
// they reach the buffer's end, every whole line before it is queued
// (in.begin), and no queued chunk lies where it and a read after it go.
// False when it did not.
bool ring_wrap(InputBuffer& in, const char* oldest);

}  // namespace kalvo

#endif  // KALVO_IMPORT_INPUT_RING_H_

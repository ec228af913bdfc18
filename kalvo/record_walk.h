// Walking a memory file's variables and printing one line each.
#ifndef KALVO_RECORD_WALK_H_
#define KALVO_RECORD_WALK_H_

#include <cstddef>

#include "kalvo.h"
#include "libkalvo_fe/text_out.h"

namespace kalvo {

// Fills dst with up to cap bytes from the source behind ctx: the count
// read, 0 at the end of the source, negative on a failure.
using ListedRead = long (*)(void* ctx, unsigned char* dst, std::size_t cap);

// Lists every variable that r hands out, one line per variable:
//   name (padded to 10), type letter, width, decimals, value
// separated by two blanks. A header that cannot be read whole ends the
// listing silently. A value cut short by the end of the file still ends its
// line; a character value then shows the bytes that were read, any other
// kind shows no value. A type letter without a value kind prints the four
// columns only, with no line end. Never fails; stops early once out has
// failed or r has.
void list_variables(kalvo_reader* r, TextOut& out);

// Lists the variables of the source that read(ctx) gives, from its first
// byte to its end. A read failure ends the listing as the end of the file
// would, and read is not called again. Returns KALVO_OK, or KALVO_ERR_NOMEM
// when no reader could be made (nothing is listed then).
int list_source(ListedRead read, void* ctx, TextOut& out);

}  // namespace kalvo

#endif  // KALVO_RECORD_WALK_H_

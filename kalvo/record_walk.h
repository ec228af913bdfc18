// Walking a memory file's variable records and printing one line each.
#ifndef KALVO_RECORD_WALK_H_
#define KALVO_RECORD_WALK_H_

#include "block_reader.h"
#include "libkalvo_fe/text_out.h"

namespace kalvo {

// Lists every variable of the file behind in, from its current position to
// its end, one line per variable:
//   name (padded to 10), type letter, width, decimals, value
// separated by two blanks. A header that cannot be read whole ends the
// listing silently. A value cut short by the end of the file still ends its
// line; a character value then shows the bytes that were read, any other
// kind shows no value. A type letter without a value kind prints the four
// columns only, with no line end. Never fails; stops early once out has
// failed.
void list_variables(BlockReader& in, TextOut& out);

}  // namespace kalvo

#endif  // KALVO_RECORD_WALK_H_

// The program's entry: the command-line words in, the files written out.
#ifndef KALVO_IMPORT_IMPORT_RUN_H_
#define KALVO_IMPORT_IMPORT_RUN_H_

#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

// Parses the options, reads the input and writes its files. Returns the
// exit status: 0 when all was written, 1 for bad input or a failed read or
// write (then nothing was written), 2 on bad usage (before any reading).
int import_main(const std::vector<Word>& words);

}  // namespace kalvo

#endif  // KALVO_IMPORT_IMPORT_RUN_H_

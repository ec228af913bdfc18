// The program's entry: the command-line words in, the export out.
#ifndef KALVO_EXPORT_EXPORT_RUN_H_
#define KALVO_EXPORT_EXPORT_RUN_H_

#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

// Parses the options, then exports each file word in turn (read as typed
// when it exists, else expanded and working-named as kalvo does; "-" is
// standard input). Returns the exit status: 0 when every file was
// exported, 1 when a file could not be opened or read or was left out by
// --strict, or the output failed, 2 on bad usage (before any output).
int export_main(const std::vector<Word>& words);

}  // namespace kalvo

#endif  // KALVO_EXPORT_EXPORT_RUN_H_

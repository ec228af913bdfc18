// The argument list as the MS-DOS start-up delivered it.
#ifndef KALVO_FE_ARGUMENTS_H_
#define KALVO_FE_ARGUMENTS_H_

#include <string>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

// The words after the program's own name, in command-line order, before any
// wildcard is expanded: on POSIX argv as the shell left it, on Windows the
// raw command line split by the MS-DOS rules (argv is not used there).
std::vector<Word> command_words(int argc, char** argv);

// The words after the program's own name, with patterns expanded.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace kalvo

#endif  // KALVO_FE_ARGUMENTS_H_

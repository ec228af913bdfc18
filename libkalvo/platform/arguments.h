// The argument list as the MS-DOS start-up delivered it.
#ifndef KALVO_PLATFORM_ARGUMENTS_H_
#define KALVO_PLATFORM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace kalvo {

// The words after the program's own name, in command-line order.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace kalvo

#endif  // KALVO_PLATFORM_ARGUMENTS_H_

/*
 * Copies the command-line arguments, without the program's name, into strings unchanged.
 */
#include "platform/arguments.h"

namespace kalvo {

std::vector<std::string> program_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace kalvo

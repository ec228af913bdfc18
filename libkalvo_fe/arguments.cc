#include "libkalvo_fe/arguments.h"

#include "libkalvo_fe/files.h"
#include "libkalvo_fe/wildcard.h"

namespace kalvo {

// On POSIX the shell has split the words and expanded what it matched, case
// sensitively; a word that still holds * or ? was quoted or matched nothing.
// On Windows nothing has been expanded. Either way such words are expanded
// here the way MS-DOS matched names.
std::vector<std::string> program_arguments(int argc, char** argv) {
  return expand_words(command_words(argc, argv), list_directory);
}

}  // namespace kalvo

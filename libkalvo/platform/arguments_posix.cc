#include "platform/arguments.h"
#include "platform/files.h"
#include "platform/wildcard.h"

namespace kalvo {

// The shell has split the words and expanded what it matched, case
// sensitively. A word that still holds * or ? was quoted or matched
// nothing, so it is expanded here the way MS-DOS matched names.
std::vector<std::string> program_arguments(int argc, char** argv) {
  std::vector<Word> words;
  for (int i = 1; i < argc; ++i) words.push_back(Word{argv[i], false});
  return expand_words(words, list_directory);
}

}  // namespace kalvo

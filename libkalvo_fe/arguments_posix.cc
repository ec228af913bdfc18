/*
 * Wraps each argument after argv[0] in a Word, its flag false.
 */
#include "libkalvo_fe/arguments.h"

namespace kalvo {

std::vector<Word> command_words(int argc, char** argv) {
  std::vector<Word> words;
  for (int i = 1; i < argc; ++i) words.push_back(Word{argv[i], false});
  return words;
}

}  // namespace kalvo

// GNU-style options for the programs: --name=VALUE, --name VALUE, -xVALUE,
// -x VALUE, clustered short options, unambiguous abbreviations of the long
// names (a name typed in full is that option, even where a longer name
// starts with it), and "--" before operands that start with '-'. A value is
// the rest of its word after the first '=' or after the letter, or else the
// whole next word, whatever it starts with.
#ifndef KALVO_FE_LONG_OPTIONS_H_
#define KALVO_FE_LONG_OPTIONS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

struct LongOption {
  const char* name;  // the long name, without "--"
  char letter;       // the short letter, or 0 for none
  int key;           // the caller's own code for the option
  bool takes_value;
};

// What a handler tells the parser after one option.
enum class OptionStep : unsigned char {
  kGoOn,  // read on
  kStop,  // stop here with no problem (--help, --version)
  kBad,   // stop with the problem the handler set
};

using OptionHandler = OptionStep (*)(void* ctx, int key, const std::string& value,
                                     std::string& problem);

// Reads the words in order. Every option goes to handle (repeated ones
// again: the caller decides, usually that the last wins); every word that
// does not start with '-', a lone "-", and every word after "--" is
// appended to operands. Returns "" when all was read or a handler said
// kStop; otherwise the problem, in the words of GNU getopt ("unrecognized
// option '--x'") or of the handler.
std::string parse_long_options(const std::vector<Word>& words, const LongOption* table,
                               std::size_t count, OptionHandler handle, void* ctx,
                               std::vector<Word>& operands);

}  // namespace kalvo

#endif  // KALVO_FE_LONG_OPTIONS_H_

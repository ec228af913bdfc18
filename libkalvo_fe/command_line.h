// Splitting a raw command line into words, as the MS-DOS start-up did.
#ifndef KALVO_FE_COMMAND_LINE_H_
#define KALVO_FE_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kalvo {

struct Word {
  std::string text;
  bool quoted = false;  // held an opening double quote: never expanded
};

// Splits raw, read up to its first CR or NUL, into words. Blanks and tabs
// outside double quotes separate words. A double quote opens or closes a
// quoted stretch and is dropped; a stretch left open runs to the end. n
// backslashes before a quote give n/2 backslashes, and when n is odd the
// quote is a literal character; backslashes before anything else are
// literal.
std::vector<Word> split_command_line(std::string_view raw);

// The part of a Windows process command line after the program's name: a
// name that starts with a double quote runs to the next one, any other to
// the first blank or tab.
std::string_view after_program_name(std::string_view raw);

}  // namespace kalvo

#endif  // KALVO_FE_COMMAND_LINE_H_

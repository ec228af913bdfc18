#include <windows.h>

#include "libkalvo_fe/arguments.h"
#include "libkalvo_fe/command_line.h"

// The MinGW-w64 start-up expands wildcards in argv when _dowildcard is set
// (linking CRT_glob.o sets it). Defined here as 0, the start-up reads no
// directory before main: the programs split and expand their raw command
// line themselves, so that a quoted pattern stays as typed.
extern "C" {
int _dowildcard = 0;
}

namespace kalvo {

// argv is not used: it is the C runtime's reading of the command line, and
// the MS-DOS rules for quotes and patterns differ from it.
std::vector<Word> command_words(int, char**) {
  const char* raw = GetCommandLineA();
  return split_command_line(after_program_name(raw ? raw : ""));
}

}  // namespace kalvo

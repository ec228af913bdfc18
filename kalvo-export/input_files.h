// The files that the file words of the command line name.
#ifndef KALVO_EXPORT_INPUT_FILES_H_
#define KALVO_EXPORT_INPUT_FILES_H_

#include <string>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

// The names a file word stands for: the word alone when it names an
// existing file or device as typed (so a name holding * or ? that exists
// is not a pattern), else the word with its pattern expanded as kalvo
// expands it.
std::vector<std::string> input_names(const Word& word);

// Opens the file that name means, for binary reading: name as typed when
// it names an existing file or device (/dev/stdin, a FIFO, /dev/fd/63);
// only when nothing is there, the working name that kalvo forms (.mem
// added, capitals, found without regard to case). Returns the handle, with
// path set to the path opened, or -1 with *err the reason to give for name:
// a directory typed as such is "Is a directory" when its working name is
// not there either.
int open_input(const std::string& name, std::string& path, int* err);

}  // namespace kalvo

#endif  // KALVO_EXPORT_INPUT_FILES_H_

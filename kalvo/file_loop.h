// The program's entry: the command-line words in, the listing out.
#ifndef KALVO_FILE_LOOP_H_
#define KALVO_FILE_LOOP_H_

#include <string>
#include <vector>

#include "libkalvo_fe/text_out.h"

namespace kalvo {

// Lists each named file in turn: title line, then its variables. Returns the
// exit status: 0 when every file was listed; 1 after the usage message, at
// the first file that cannot be opened (or no reader made for, which is
// reported on standard error), or once output has failed.
int list_files(const std::vector<std::string>& args, TextOut& out);

// Runs list_files on standard output and makes sure the output got out: a
// failed write is reported on standard error and gives status 1.
int run(const std::vector<std::string>& args);

}  // namespace kalvo

#endif  // KALVO_FILE_LOOP_H_

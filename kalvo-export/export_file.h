// The export of one open input file, with the check of its type letters.
#ifndef KALVO_EXPORT_EXPORT_FILE_H_
#define KALVO_EXPORT_EXPORT_FILE_H_

#include <string>

#include "kalvo.h"
#include "writer.h"

namespace kalvo {

// Exports the file open on handle under title (the path it was opened by,
// or "-"). The first variable whose type letter is none of C, N, D and L
// gets one warning on standard error, and the file's records are all
// exported. With strict that variable is an error instead: the file is
// read whole first and, when it holds one, none of its records is written.
// A regular file is read twice for that, from its position at the call;
// any other input (a pipe, a FIFO, a device) is copied into an unnamed
// temporary file while it is checked and exported from the copy, so that
// memory stays constant. With a guess (--encoding=auto) the file is read
// twice likewise: the first read feeds the guess every name and text, and
// the file is exported with the page it gives (see use_guess). Returns 0,
// or 1 after the message on standard error.
int export_file(Writer& w, const std::string& title, int handle, bool strict,
                kalvo_guess* guess = nullptr);

}  // namespace kalvo

#endif  // KALVO_EXPORT_EXPORT_FILE_H_

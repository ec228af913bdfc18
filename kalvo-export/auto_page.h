// --encoding=auto and --guess-encoding: each file's code page guessed from
// its own names and texts by the library's guess (kalvo_guess_*).
#ifndef KALVO_EXPORT_AUTO_PAGE_H_
#define KALVO_EXPORT_AUTO_PAGE_H_

#include <string>
#include <vector>

#include "kalvo.h"
#include "libkalvo_fe/command_line.h"
#include "writer.h"

namespace kalvo {

// Whether the --encoding value asks for the guess ("auto", in any case).
bool is_auto_encoding(const std::string& name);

// Sets the writer up for the page that g gives the file called title (its
// texts added): CP437 when the guess is unsure, which one warning on
// standard error says. Returns false after the message when the platform
// cannot convert from that page.
bool use_guess(Writer& w, const kalvo_guess* g, const std::string& title);

// --guess-encoding: prints one line per file on standard output,
// "FILE: PAGE LANGUAGE MARGIN" (the margin over the runner-up in bits),
// or "FILE: CP437 (too little evidence)". Returns 0, or 1 when a file
// could not be opened or read (after its message on standard error).
int print_guesses(const std::vector<Word>& files);

}  // namespace kalvo

#endif  // KALVO_EXPORT_AUTO_PAGE_H_

// Text-stream line ends for platforms whose line end is CR LF.
#ifndef KALVO_FE_LINE_ENDS_H_
#define KALVO_FE_LINE_ENDS_H_

#include <cstddef>

namespace kalvo {

// Copies n bytes from in to out, every LF written as CR LF, as a text stream
// does; bytes already CR stay as they are. out needs room for 2 * n bytes.
// Returns the count written.
std::size_t expand_line_ends(const char* in, std::size_t n, char* out);

}  // namespace kalvo

#endif  // KALVO_FE_LINE_ENDS_H_

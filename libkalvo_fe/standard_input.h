// Standard input as a memory file, for the file name "-".
#ifndef KALVO_FE_STANDARD_INPUT_H_
#define KALVO_FE_STANDARD_INPUT_H_

namespace kalvo {

// The handle of standard input, in binary mode, for read_memory_file; -1
// (errno set) when there is none. It is not to be closed.
int open_standard_input();

}  // namespace kalvo

#endif  // KALVO_FE_STANDARD_INPUT_H_

// An --output that is one of the inputs would be written over: the export
// refuses it before it reads anything.
#ifndef KALVO_EXPORT_SAME_FILE_H_
#define KALVO_EXPORT_SAME_FILE_H_

#include <string>
#include <vector>

#include "libkalvo_fe/command_line.h"

namespace kalvo {

// The name of the first input that is the same file as the regular file at
// output (symlinks and hard links followed, the input found as the export
// will find it: as typed, else by the name rules, wildcards expanded; "-"
// for standard input). Empty when none is, or when output is no regular file: a device
// or pipe is written as it is, and nothing in it is replaced.
std::string input_at_output(const std::vector<Word>& files, const std::string& output);

}  // namespace kalvo

#endif  // KALVO_EXPORT_SAME_FILE_H_

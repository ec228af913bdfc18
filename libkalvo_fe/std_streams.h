// The standard output text stream and the one-line failure report.
#ifndef KALVO_FE_STD_STREAMS_H_
#define KALVO_FE_STD_STREAMS_H_

#include <cstddef>

namespace kalvo {

// Makes standard output ready for the listing. Returns 0, or an errno value
// when there is no usable standard output.
int prepare_standard_output();

// A WriteFn for standard output (ctx unused). Every LF leaves as the
// platform's text line end.
int write_standard_output(void* ctx, const char* data, std::size_t n);

// Writes n bytes to standard error, as well as it can.
void write_standard_error(const char* data, std::size_t n);

// Prints "kalvo: what: <reason for err>" as one line on standard error.
void report_failure(const char* what, int err);

}  // namespace kalvo

#endif  // KALVO_FE_STD_STREAMS_H_

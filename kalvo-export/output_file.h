// Where the export goes: standard output, or the file of --output, replaced
// only when the whole export has succeeded (a kalvo_output of kalvo.h).
#ifndef KALVO_EXPORT_OUTPUT_FILE_H_
#define KALVO_EXPORT_OUTPUT_FILE_H_

#include <cstddef>
#include <string>

#include "kalvo.h"

namespace kalvo {

// The line end of CSV rows: LF on POSIX, CR LF on Windows. JSON, JSON Lines
// and SQL end their lines with LF on every host, so that their bytes are the
// same everywhere.
extern const char kLineEnd[];

struct OutputFile {
  int fd = -1;                     // standard output
  kalvo_output* target = nullptr;  // the file of --output
};

// Makes standard output ready for the export, in binary mode: the writers
// make their own line ends and no byte may be translated. Returns 0 or an
// errno value.
int open_standard_output(OutputFile& f);

// Starts replacing the file at path. SIGINT, SIGTERM and (on POSIX) SIGHUP
// then remove the temporary file before they end the program. Returns 0 or
// an errno value.
int open_output_file(OutputFile& f, const std::string& path);

// A WriteFn: writes all n bytes to the OutputFile behind ctx.
int write_output(void* ctx, const char* data, std::size_t n);

// For a file: when keep, puts what was written in place of the path;
// otherwise (or when that fails) leaves the path as it was. Returns 0 or an
// errno value. Nothing to do for standard output.
int close_output(OutputFile& f, bool keep);

// Installs the handlers that remove a temporary file on the signals that
// end the program; a signal that was ignored stays ignored.
void remove_temporary_on_signals();

}  // namespace kalvo

#endif  // KALVO_EXPORT_OUTPUT_FILE_H_

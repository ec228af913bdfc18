// Where the export goes: standard output, or a file that is replaced only
// when the whole export has succeeded.
#ifndef KALVO_EXPORT_OUTPUT_FILE_H_
#define KALVO_EXPORT_OUTPUT_FILE_H_

#include <cstddef>
#include <string>

namespace kalvo {

// The line end of the output's own structure: LF on POSIX, CR LF on Windows.
extern const char kLineEnd[];

struct OutputFile {
  int fd = -1;
  std::string path;  // the file to replace; empty for standard output
  std::string temp;  // the file written, in the same folder
};

// Makes standard output ready for the export, in binary mode: the writers
// make their own line ends and no byte may be translated. Returns 0 or an
// errno value.
int open_standard_output(OutputFile& f);

// Creates a temporary file next to path (mode 0666 less the umask) to write
// the export into. Returns 0 or an errno value.
int open_output_file(OutputFile& f, const std::string& path);

// A WriteFn: writes all n bytes to the OutputFile behind ctx.
int write_output(void* ctx, const char* data, std::size_t n);

// For a file: when keep, flushes it to disk, closes it and renames it over
// the path; otherwise (or when any of that fails) removes it, leaving the
// path as it was. Returns 0 or an errno value. Nothing to do for standard
// output.
int close_output(OutputFile& f, bool keep);

}  // namespace kalvo

#endif  // KALVO_EXPORT_OUTPUT_FILE_H_

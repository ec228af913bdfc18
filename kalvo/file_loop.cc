/*
 * Lists the named memory files one after another into a single buffered TextOut and turns the
 * outcome into an exit status. run prepares standard output and sets up the buffer before it calls
 * list_files, then flushes what is left.
 */
#include "file_loop.h"

#include <cerrno>

#include "libkalvo_fe/files.h"
#include "libkalvo_fe/std_streams.h"
#include "libkalvo_fe/working_name.h"
#include "record_walk.h"

namespace kalvo {
namespace {

constexpr std::size_t kOutputBlock = 64 * 1024;

char g_output[kOutputBlock];

}  // namespace

int list_files(const std::vector<std::string>& args, TextOut& out) {
  if (args.empty()) {
    out_text(out, "USAGE: kalvo file.mem\n\n");
    return 1;
  }
  for (const std::string& arg : args) {
    std::string name = working_name(arg);
    int handle = open_memory_file(name);
    if (handle < 0) {
      out_text(out, "Error opening file ");
      out_bytes(out, name.data(), name.size());
      out_char(out, '\n');
      return 1;
    }
    out_text(out, "** ");
    out_bytes(out, name.data(), name.size());
    out_text(out, " **\n");
    int status = list_source(read_memory_file, &handle, out);
    // Closed at once, so a run can name any number of files.
    close_memory_file(handle);
    if (status != KALVO_OK) {
      // list_source takes a failed read as the end of the input, so a bad status here means that
      // no reader could be made.
      report_failure(name.c_str(), ENOMEM);
      return 1;
    }
    if (out.error != 0) return 1;
  }
  return 0;
}

int run(const std::vector<std::string>& args) {
  if (int err = prepare_standard_output(); err != 0) {
    report_failure("standard output", err);
    return 1;
  }
  TextOut out;
  out_init(out, write_standard_output, nullptr, g_output, sizeof g_output);
  int status = list_files(args, out);
  // Flushed whatever the status, since the usage and open-error messages are also still in the
  // buffer.
  if (!out_flush(out)) {
    report_failure("write error", out.error);
    return 1;
  }
  return status;
}

}  // namespace kalvo

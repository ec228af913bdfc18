// Runs a program and captures what it wrote.
#ifndef KALVO_TESTS_RUN_PROGRAM_H_
#define KALVO_TESTS_RUN_PROGRAM_H_

#include <functional>
#include <string>
#include <vector>

namespace kalvo {

enum class StdoutTo { kPipe, kDevFull, kClosed, kFile };

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  StdoutTo stdout_to = StdoutTo::kPipe;
  std::string stdout_file;  // with kFile: standard output, created or emptied
  std::string stdin_file;   // standard input reads this (relative to dir); /dev/null if empty
  int max_open_files = 0;   // RLIMIT_NOFILE for the child when not 0
  long max_file_size = 0;   // when not 0, RLIMIT_FSIZE for the child, SIGXFSZ ignored
  int timeout_seconds = 0;  // when not 0, the child is killed after this long
  // With kPipe: the pipe holds one page, and once the child has filled it
  // the child is stopped and continued before anything is read. A write of
  // more than a page then returns early, with only part of it written.
  bool stop_when_pipe_full = false;
  // When run as root, the child drops to the unprivileged user and group
  // 65534 (nobody), so that permission bits bind it.
  bool unprivileged = false;
  // Instead of stdin_file: a descriptor of the caller's to give the child as
  // its standard input (the caller keeps and closes its own), or with
  // stdin_closed none at all.
  int stdin_fd = -1;
  bool stdin_closed = false;
  // Called with the child's process id as soon as it is started, before
  // its output is read (to close the caller's end of a pipe, to start a
  // thread that signals the child).
  std::function<void(int pid)> on_start;
};

// Runs argv[0] with the given arguments in dir, with standard input empty
// unless options say otherwise.
RunResult run_program(const std::vector<std::string>& argv, const std::string& dir,
                      const RunOptions& options = {});

}  // namespace kalvo

#endif  // KALVO_TESTS_RUN_PROGRAM_H_

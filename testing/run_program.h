// Runs a program and captures what it wrote.
#ifndef KALVO_TESTS_RUN_PROGRAM_H_
#define KALVO_TESTS_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace kalvo {

enum class StdoutTo { kPipe, kDevFull, kClosed };

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  StdoutTo stdout_to = StdoutTo::kPipe;
  int max_open_files = 0;   // RLIMIT_NOFILE for the child when not 0
  int timeout_seconds = 0;  // when not 0, the child is killed after this long
  long max_file_size = 0;   // RLIMIT_FSIZE for the child, in bytes, when not 0
  // When run as root, the child drops to the unprivileged user and group
  // 65534 (nobody), so that permission bits bind it.
  bool unprivileged = false;
};

// Runs argv[0] with the given arguments in dir, with no standard input.
RunResult run_program(const std::vector<std::string>& argv, const std::string& dir,
                      const RunOptions& options = {});

}  // namespace kalvo

#endif  // KALVO_TESTS_RUN_PROGRAM_H_
